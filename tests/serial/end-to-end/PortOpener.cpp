// A second program on the line, for the tests of open failures. It opens a device through
// the tool's own serial layer, from a process of its own (and so, if asked, as another user):
//   PortOpener try DEVICE    prints why the device would not open; nothing when it opened
//   PortOpener hold DEVICE   opens it, prints "held" and keeps it until its input closes
#include "serial/QtPortLibrary.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "try") != 0 && std::strcmp(argv[1], "hold") != 0)) {
        std::fprintf(stderr, "usage: %s try|hold DEVICE\n", argv[0]);
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[2]);
    QtPortLibrary library([device](int) { return device; });
    const bool opened = library.sio_open(1) == SIO_OK;

    if (std::strcmp(argv[1], "try") == 0) {
        std::fputs(library.LastErrorText(1).c_str(), stdout);
        return 0;
    }
    if (!opened) {
        std::fprintf(stderr, "%s\n", library.LastErrorText(1).c_str());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    library.sio_close(1);
    return 0;
}
