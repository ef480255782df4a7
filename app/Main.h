#pragma once

#include "serial/PortLibrary.h"
#include "ui/frmMain.h"

#include <functional>
#include <memory>

class frmSplash;

namespace Module1 {

// True from start-up until the splash has shown the main window.
extern bool SplashActive;

// The program's start: shows the splash, which calls showMainWindow in its time. After each
// tick of the splash before that, useTick (when given) runs. What it does must be short: a
// tick that comes late is not made up, so work that outlasts the gap between two ticks holds
// the splash's clock back. The splash is released when it closes.
frmSplash* Main(std::function<void()> showMainWindow, std::function<void()> useTick = {});

// Shows the tool's working window over `library`, then its load's warnings in front of it;
// closing it closes the port and releases it.
frmMain* ShowMainWindow(PortLibrary& library, frmMain::MessageBoxFn showMessage = {});

// The working window of a start-up: built ahead, hidden, while the splash shows, with its
// ports listed; loaded and shown when the splash asks for it, its load's warnings in front of
// it. A window built and never shown goes with this object.
class MainWindowAhead {
public:
    explicit MainWindowAhead(PortLibrary& library, frmMain::MessageBoxFn showMessage = {});
    ~MainWindowAhead();

    // The next step of building the window and listing its ports; false when none is left.
    // Each is short: the window made, its style sheet applied, its ports listed.
    bool BuildStep();
    // Loads and shows the window, built first if it is not yet, then shows its load's
    // warnings; closing it releases it.
    frmMain* Show();
    // The window built and not yet shown, if any.
    frmMain* Built() const { return m_built.get(); }

private:
    PortLibrary& m_library;
    frmMain::MessageBoxFn m_showMessage;
    std::unique_ptr<frmMain> m_built;
    int m_stepsDone = 0;
};

}  // namespace Module1
