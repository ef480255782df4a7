#include "app/Main.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPortLibrary library{PortMap::Resolver()};
    Module1::Main([&library] { Module1::ShowMainWindow(library); });
    return QApplication::exec();
}
