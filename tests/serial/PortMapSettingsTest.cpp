#include "serial/AppSettings.h"
#include "serial/PortMap.h"
#include "tests/support/TempSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <vector>

// Settings files as people write them, through the map the window and vk35ctl share: the
// "Ports" group in any case, and no number a COMn line names anywhere else given to one of
// the system's ports.
class PortMapSettingsTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    int written = 0;

    void WriteSettings(const QByteArray& text)
    {
        const QString path = AppSettings::FilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        QVERIFY(file.flush());
        // The settings reread a file whose time or size has changed: two files written within
        // one millisecond must not pass for one.
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'600'000'000 + ++written),
                                 QFileDevice::FileModificationTime));
    }

private slots:
    void eachFileGivesItsMapAndItsRefusals()
    {
        using Why = PortMap::RefusedLine::Why;
        struct Refusal {
            int port;
            Why why;
            QString sentence;
        };
        const struct {
            const char* name;
            QByteArray file;
            QMap<int, QString> configured;
            std::vector<Refusal> refused;
        } cases[] = {
            {"a lower-case group", "[ports]\nCOM1=/dev/null\n", {{1, "/dev/null"}}, {}},
            {"a group in mixed case", "[pOrTs]\ncom2=/dev/null\n", {{2, "/dev/null"}}, {}},
            {"a path to nothing in a lower-case group",
             "[ports]\nCOM5=/dev/no-such-device\n",
             {{5, "/dev/no-such-device"}},
             {{5, Why::NoSuchPath, "COM5=/dev/no-such-device names no usable device: No such file or directory"}}},
            {"a COM line before any group",
             "COM1=/dev/null\n[Ports]\nCOM2=/dev/zero\n",
             {{2, "/dev/zero"}},
             {{1, Why::OutsidePorts, "COM1=/dev/null names no usable device: it stands outside the [Ports] group"}}},
            {"a COM line in [General]",
             "[General]\nCOM3=/dev/null\n",
             {},
             {{3, Why::OutsidePorts, "COM3=/dev/null names no usable device: it stands outside the [Ports] group"}}},
            {"a COM line in another group ends the number's mapping",
             "[Config]\nComPort=0\nCOM4=/dev/null\n[Ports]\nCOM4=/dev/zero\n",
             {},
             {{4, Why::OutsidePorts, "COM4=/dev/null names no usable device: it stands in [Config], not in [Ports]"}}},
            {"one number, two devices, across the group's case",
             "[Ports]\nCOM1=/dev/null\n[ports]\nCOM1=/dev/zero\n",
             {},
             {{1, Why::NamedTwice,
               "COM1=/dev/null names no usable device: COM1=/dev/zero in [ports] gives the number another device"}}},
            {"one number, two devices, across the key's case",
             "[Ports]\nCOM1=/dev/null\ncom1=/dev/zero\nCOM2=/dev/zero\n",
             {{2, "/dev/zero"}},
             {{1, Why::NamedTwice,
               "COM1=/dev/null names no usable device: com1=/dev/zero in [Ports] gives the number another device"}}},
            {"one number, one device, twice", "[Ports]\nCOM1=/dev/null\n[PORTS]\nCOM1= /dev/null\n", {{1, "/dev/null"}}, {}},
        };
        for (const auto& c : cases) {
            WriteSettings(c.file);
            const PortMap::PortTable table = PortMap::PortTable::Read();
            QVERIFY2(table.Problem().isEmpty(), c.name);
            QVERIFY2(table.Configured() == c.configured, qPrintable(QString(c.name) + ": "
                                                                    + QStringList(table.Configured().values()).join(' ')));
            QVERIFY2(table.RefusedLines().size() == qsizetype(c.refused.size()),
                     qPrintable(QString(c.name) + ": " + QStringList(table.Refused().values()).join('\n')));
            for (const Refusal& refusal : c.refused) {
                QVERIFY2(table.RefusedLines().value(refusal.port).why == refusal.why, c.name);
                QCOMPARE(table.Refused().value(refusal.port), refusal.sentence);
                // Never one of the system's ports in its place.
                QVERIFY2(table.Device(refusal.port).isEmpty(), c.name);
                QVERIFY2(!table.Devices().contains(refusal.port), c.name);
                QVERIFY2(PortMap::Resolver()(refusal.port) == table.Configured().value(refusal.port), c.name);
            }
        }
    }
};

QTEST_MAIN(PortMapSettingsTest)
#include "PortMapSettingsTest.moc"
