#pragma once

#include "serial/PortLibrary.h"
#include "ui/frmMain.h"

#include <functional>

class frmSplash;

namespace Module1 {

// True from start-up until the splash has shown the main window.
extern bool SplashActive;

// The program's start: shows the splash, which calls showMainWindow in its time. The splash
// is released when it closes.
frmSplash* Main(std::function<void()> showMainWindow);

// Shows the tool's working window over `library`; closing it closes the port and releases it.
frmMain* ShowMainWindow(PortLibrary& library, frmMain::MessageBoxFn showMessage = {});

}  // namespace Module1
