#include "app/Main.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPortLibrary library{PortMap::Resolver()};
    Module1::MainWindowAhead mainWindow(library);
    Module1::Main([&mainWindow] { mainWindow.Show(); }, [&mainWindow] { mainWindow.BuildStep(); });
    return QApplication::exec();
}
