#include "app/Main.h"

#include "app/frmSplash.h"

#include <QCoreApplication>

namespace Module1 {

bool SplashActive = false;

frmSplash* Main(std::function<void()> showMainWindow, std::function<void()> buildMainWindow)
{
    SplashActive = true;
    auto* splash = new frmSplash(std::move(showMainWindow));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    if (buildMainWindow) {
        // Queued, so that the painted splash reaches the screen first; the application carries
        // the call, as the splash may be gone by then.
        QObject::connect(splash, &frmSplash::FirstPainted, QCoreApplication::instance(), std::move(buildMainWindow),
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

void MainWindowAhead::Build()
{
    if (m_built)
        return;
    m_built = frmMain::Unloaded(m_library, m_showMessage);
    m_built->ListPorts();
}

frmMain* MainWindowAhead::Show()
{
    Build();
    frmMain* window = m_built.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Load();
    window->show();
    return window;
}

}  // namespace Module1
