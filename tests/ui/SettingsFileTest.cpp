#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

#include <sys/stat.h>

// The window with a settings file it cannot use: a FIFO would block it at start and a folder
// would be passed over in silence, leaving the COM numbers to the system's ports.
class SettingsFileTest : public QObject {
    Q_OBJECT

    TempSettings settings;

private slots:
    void anUnusableSettingsFileIsNamedInAWarningAndNoPortIsGuessed()
    {
        const QString path = AppSettings::FilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile::remove(path);
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        const auto removeFifo = qScopeGuard([&] { QFile::remove(path); });

        WindowHarness harness;
        harness.Create();

        const auto warning = std::find_if(harness.messages.begin(), harness.messages.end(),
                                          [&](const WindowHarness::Message& m) { return m.text.contains(path); });
        QVERIFY2(warning != harness.messages.end(), "no message names the settings file");
        QCOMPARE(warning->icon, QMessageBox::Warning);
        QVERIFY(PortMap::Devices().isEmpty());
    }
};

QTEST_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
