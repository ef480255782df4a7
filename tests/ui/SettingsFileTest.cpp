#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

// The window with a settings file it cannot use: a FIFO would block it at start, and a folder or
// a link to nothing would be passed over in silence, leaving the COM numbers to the system's ports.
class SettingsFileTest : public QObject {
    Q_OBJECT

    TempSettings settings;

private slots:
    void anUnusableSettingsFileIsNamedInAWarningAndNoPortIsGuessed()
    {
        const QString path = AppSettings::FilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const struct {
            const char* name;
            std::function<bool()> make;
        } cases[] = {
            {"a FIFO", [&] { return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0; }},
            {"a link to nothing", [&] { return QFile::link(path + ".moved", path); }},
        };
        for (const auto& c : cases) {
            QFile::remove(path);
            QVERIFY2(c.make(), c.name);
            const auto remove = qScopeGuard([&] { QFile::remove(path); });

            WindowHarness harness;
            harness.Create();

            const auto warning = std::find_if(harness.messages.begin(), harness.messages.end(),
                                              [&](const WindowHarness::Message& m) { return m.text.contains(path); });
            QVERIFY2(warning != harness.messages.end(), c.name);
            QCOMPARE(warning->icon, QMessageBox::Warning);
            QVERIFY2(PortMap::Devices().isEmpty(), c.name);
        }
    }

    // The window reads the file as vk35ctl does: [ports] is "Ports", and a COM line above every
    // group is refused by name, its number listed for no device.
    void aLowerCaseGroupIsReadAndALineBeforeAnyGroupRefused()
    {
        Pty mapped;
        Pty stray;
        const QString path = AppSettings::FilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("COM1=%1\n[ports]\nCOM2=%2\n").arg(stray.SlavePath(), mapped.SlavePath()).toUtf8());
        file.close();
        const auto remove = qScopeGuard([&] { QFile::remove(path); });

        WindowHarness harness;
        harness.Create();
        QCOMPARE(harness.messages.size(), std::size_t{1});
        QCOMPARE(harness.messages[0].icon, QMessageBox::Warning);
        QVERIFY2(harness.messages[0].text.contains(
                     "COM1=" + stray.SlavePath() + " names no usable device: it stands outside the [Ports] group"),
                 qPrintable(harness.messages[0].text));
        QCOMPARE(harness.Entries("ComboPort"), QStringList{"COM2"});
    }
};

QTEST_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
