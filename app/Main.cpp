#include "app/Main.h"

#include "app/frmSplash.h"

#include <QCoreApplication>

namespace Module1 {

bool SplashActive = false;

frmSplash* Main(std::function<void()> showMainWindow, std::function<void()> useTick)
{
    SplashActive = true;
    auto* splash = new frmSplash(std::move(showMainWindow));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    if (useTick) {
        // Queued, so that the tick is over first; the application carries the call, as the
        // splash may be gone by then.
        QObject::connect(splash, &frmSplash::Ticked, QCoreApplication::instance(), std::move(useTick),
                         Qt::QueuedConnection);
    }
    splash->show();
    return splash;
}

namespace {

// The load's warnings wait until the window is on screen: a box that opened before it would be
// the program's only window once the splash has closed, and the program would end with it.
frmMain* LoadAndShow(frmMain* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Load();
    window->show();
    window->ShowLoadWarnings();
    return window;
}

}  // namespace

frmMain* ShowMainWindow(PortLibrary& library, frmMain::MessageBoxFn showMessage)
{
    return LoadAndShow(frmMain::Unloaded(library, std::move(showMessage)).release());
}

MainWindowAhead::MainWindowAhead(PortLibrary& library, frmMain::MessageBoxFn showMessage)
    : m_library(library), m_showMessage(std::move(showMessage))
{
}

MainWindowAhead::~MainWindowAhead() = default;

bool MainWindowAhead::BuildStep()
{
    switch (m_stepsDone) {
    case 0: m_built = frmMain::Unloaded(m_library, m_showMessage); break;
    case 1: m_built->ensurePolished(); break;
    case 2: m_built->ListPorts(); break;
    default: return false;
    }
    ++m_stepsDone;
    return true;
}

frmMain* MainWindowAhead::Show()
{
    while (BuildStep()) {
    }
    m_stepsDone = 0;
    return LoadAndShow(m_built.release());
}

}  // namespace Module1
