#include "PortMap.h"
#include "QtPortLibrary.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPortLibrary library{PortMap::Resolver()};
    frmMain window(library);
    window.show();
    return QApplication::exec();
}
