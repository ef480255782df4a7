#include "serial/AppSettings.h"
#include "serial/Global.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"
#include "tests/support/Pty.h"
#include "tests/support/TempSettings.h"

#include <QTest>

#include <memory>

class QtPortLibraryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<Pty> pty;
    std::unique_ptr<QtPortLibrary> lib;

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        pty = std::make_unique<Pty>();
        QVERIFY(pty->IsValid());
        AppSettings().setValue("Ports/COM1", pty->SlavePath());
        lib = std::make_unique<QtPortLibrary>(PortMap::Resolver());
    }

    void cleanup()
    {
        lib.reset();
        pty.reset();
        AppSettings().remove("Ports");
    }

    void portMapGivesConfiguredNumbersTheirDevicesAndLinesThatNameNoneNothing()
    {
        AppSettings().setValue("Ports/COM12", "/dev/does-not-exist");
        AppSettings().setValue("Ports/COM3", "");
        AppSettings().setValue("Ports/COM4", " ");
        const auto devices = PortMap::Devices();
        QCOMPARE(devices.value(1), pty->SlavePath());
        QCOMPARE(devices.values().count(pty->SlavePath()), 1);
        for (const int refused : {3, 4, 12})
            QVERIFY2(!devices.contains(refused), qPrintable(devices.value(refused)));
        QCOMPARE(PortMap::ConfiguredPorts().keys(), (QList<int>{1, 12}));
        QCOMPARE(PortMap::RefusedPorts().keys(), (QList<int>{3, 4, 12}));
        QCOMPARE(PortMap::RefusedPorts().value(12),
                 QString("COM12=/dev/does-not-exist names no usable device: No such file or directory"));
        QCOMPARE(PortMap::RefusedPorts().value(3), QString("COM3= names no usable device: it names no device"));
        // The window opens what the line names, so the failure says the device is not there.
        QCOMPARE(QString::fromStdString(lib->DeviceName(12)), QString("/dev/does-not-exist"));
        QCOMPARE(QString::fromStdString(lib->DeviceName(3)), QString());

        // The system's ports go around every number the settings name, refused or not.
        const QMap<int, QString> numbered = PortMap::NumberSystemPorts(
            {{1, pty->SlavePath()}}, PortMap::RefusedPorts().keys(),
            {"/dev/ttyS0", "/dev/ttyUSB1", pty->SlavePath(), "/dev/ttyACM0", "/dev/ttyUSB0"});
        const QMap<int, QString> expected{{1, pty->SlavePath()}, {2, "/dev/ttyUSB0"}, {5, "/dev/ttyUSB1"},
                                          {6, "/dev/ttyACM0"},    {7, "/dev/ttyS0"}};
        QCOMPARE(numbered, expected);
    }

    void opensThroughThePortsMappingOnly()
    {
        QCOMPARE(lib->sio_open(1), SIO_OK);
        QCOMPARE(lib->sio_open(1), SIO_OPENFAIL);
        QCOMPARE(lib->sio_close(1), SIO_OK);
        QCOMPARE(lib->sio_close(1), SIO_BADPORT);

        AppSettings().setValue("Ports/COM2", "/dev/does-not-exist");
        QCOMPARE(lib->sio_open(2), SIO_OPENFAIL);
        QVERIFY(QString::fromStdString(lib->LastErrorText(2)).contains("/dev/does-not-exist"));
    }

    void lineSettingsReachTheLine()
    {
        QCOMPARE(lib->sio_open(1), SIO_OK);
        QCOMPARE(lib->sio_ioctl(1, Global::BaudToCode(19200), BIT_8 | STOP_2 | P_EVEN), SIO_OK);
        QCOMPARE(lib->sio_getbaud(1), 19200L);
        termios line = pty->LineSettings();
        QCOMPARE(cfgetospeed(&line), speed_t(B19200));
        QVERIFY(line.c_cflag & CSTOPB);

        QCOMPARE(lib->sio_ioctl(1, Global::BaudToCode(1200), BIT_8 | STOP_1 | P_NONE), SIO_OK);
        line = pty->LineSettings();
        QCOMPARE(cfgetospeed(&line), speed_t(B1200));
        QVERIFY(!(line.c_cflag & CSTOPB));

        QCOMPARE(lib->sio_ioctl(1, 99, BIT_8), SIO_BADPARM);
    }

    void modemLinesOfAPseudoTerminalCountAsSet()
    {
        QCOMPARE(lib->sio_open(1), SIO_OK);
        QCOMPARE(lib->sio_flowctrl(1, 0), SIO_OK);
        QCOMPARE(lib->sio_DTR(1, 1), SIO_OK);
        QCOMPARE(lib->sio_RTS(1, 1), SIO_OK);
        QCOMPARE(lib->sio_DTR(5, 1), SIO_BADPORT);
    }

    void bytesTravelBothWays()
    {
        QCOMPARE(lib->sio_open(1), SIO_OK);
        QCOMPARE(lib->sio_ioctl(1, Global::BaudToCode(9600), BIT_8), SIO_OK);
        QCOMPARE(lib->sio_SetWriteTimeouts(1, 512), SIO_OK);
        unsigned long timeout = 0;
        QCOMPARE(lib->sio_GetWriteTimeouts(1, timeout), SIO_OK);
        QCOMPARE(timeout, 512UL);

        const QByteArray request = QByteArray::fromHex("010300280001 0402");
        QCOMPARE(lib->sio_write(1, request.constData(), int(request.size())), int(request.size()));
        QCOMPARE(pty->Read(int(request.size()), 5000), request);

        const QByteArray reply = QByteArray::fromHex("01030200FA3807");
        pty->Write(reply);
        QByteArray got;
        char buf[1024];
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const int n = lib->sio_read(1, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, n);
                return got.size() >= reply.size();
            }(),
            5000);
        QCOMPARE(got, reply);
        QCOMPARE(lib->sio_read(1, buf, sizeof buf), 0);
    }

    void aVanishedDeviceIsReportedLost()
    {
        QCOMPARE(lib->sio_open(1), SIO_OK);
        pty->HangUp();
        char buf[64];
        QTRY_COMPARE_WITH_TIMEOUT(lib->sio_read(1, buf, sizeof buf), SIO_PORTLOST, 5000);
        QCOMPARE(lib->sio_write(1, buf, 1), SIO_PORTLOST);
        QCOMPARE(lib->sio_close(1), SIO_OK);
    }
};

QTEST_GUILESS_MAIN(QtPortLibraryTest)
#include "QtPortLibraryTest.moc"
