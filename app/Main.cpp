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

frmMain* ShowMainWindow(PortLibrary& library, frmMain::MessageBoxFn showMessage)
{
    auto* window = new frmMain(library, std::move(showMessage));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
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
    frmMain* window = m_built.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Load();
    window->show();
    return window;
}

}  // namespace Module1
