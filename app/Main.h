#pragma once

#include "serial/PortLibrary.h"
#include "ui/frmMain.h"

#include <functional>
#include <memory>

class frmSplash;

namespace Module1 {

// True from start-up until the splash has shown the main window.
extern bool SplashActive;

// The program's start: shows the splash, which calls showMainWindow in its time. Once the
// splash has been painted, buildMainWindow (when given) runs: the splash's wait is the time
// to build the main window in. The splash is released when it closes.
frmSplash* Main(std::function<void()> showMainWindow, std::function<void()> buildMainWindow = {});

// Shows the tool's working window over `library`; closing it closes the port and releases it.
frmMain* ShowMainWindow(PortLibrary& library, frmMain::MessageBoxFn showMessage = {});

// The working window of a start-up: built ahead, hidden, while the splash shows, with its
// ports listed; loaded and shown when the splash asks for it, so that its warnings come at
// their time. A window built and never shown goes with this object.
class MainWindowAhead {
public:
    explicit MainWindowAhead(PortLibrary& library, frmMain::MessageBoxFn showMessage = {});
    ~MainWindowAhead();

    // Builds the window and lists its ports, unless it is built already.
    void Build();
    // Loads and shows the window, built first if it is not yet; closing it releases it.
    frmMain* Show();
    // The window built and not yet shown, if any.
    frmMain* Built() const { return m_built.get(); }

private:
    PortLibrary& m_library;
    frmMain::MessageBoxFn m_showMessage;
    std::unique_ptr<frmMain> m_built;
};

}  // namespace Module1
