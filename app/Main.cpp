#include "app/Main.h"

#include "app/frmSplash.h"

namespace Module1 {

bool SplashActive = false;

frmSplash* Main(std::function<void()> showMainWindow)
{
    SplashActive = true;
    auto* splash = new frmSplash(std::move(showMainWindow));
    splash->setAttribute(Qt::WA_DeleteOnClose);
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

}  // namespace Module1
