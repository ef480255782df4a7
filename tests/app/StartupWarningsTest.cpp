// The program's start as main() makes it, with the main window's own message boxes, answered
// as a user would: at once, or only once the splash has gone. Whatever the load warns of, each
// warning comes once, in front of the main window, and the program is still running 5 s after
// its start, its main window on screen and answering a click.
#include "app/Main.h"
#include "app/frmSplash.h"
#include "tests/app/TopWindows.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// What the settings hold at the start.
enum class Setup { RefusedPortsLines, UnusableSettingsFile, NoPort };

// Well past the splash's 2 s, and past the last box: how long a start-up is watched.
constexpr qint64 WatchMs = 5000;
// Only a start-up that hangs gets this far.
constexpr int GiveUpMs = 60000;

frmMain* MainWindowOnScreen()
{
    for (QWidget* window : VisibleWindows())
        if (auto* main = qobject_cast<frmMain*>(window))
            return main;
    return nullptr;
}

// Every window of the program, shown or not: the main window outlives its start-up's objects.
void DeleteWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!widget->parentWidget())
            windows << widget;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

bool BoxOnScreen()
{
    for (QWidget* window : VisibleWindows())
        if (qobject_cast<QMessageBox*>(window))
            return true;
    return false;
}

}  // namespace

class StartupWarningsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;

    void Prepare(Setup setup, WindowHarness& harness)
    {
        WindowHarness::ClearSettings();
        switch (setup) {
        case Setup::RefusedPortsLines:
            // An adapter that is not plugged in, and a device server without its port; COM1 is
            // there, so that the refusal is the one warning.
            harness.MapPort(1);
            AppSettings().setValue(QStringLiteral("Ports/COM3"), settings->Path() + QStringLiteral("/ttyUSB9"));
            AppSettings().setValue(QStringLiteral("Ports/COM5"), QStringLiteral("rtuovertcp://127.0.0.1"));
            break;
        case Setup::UnusableSettingsFile:
            QFile::remove(AppSettings::FilePath());
            QVERIFY(QFile::link(AppSettings::FilePath() + QStringLiteral(".moved"), AppSettings::FilePath()));
            break;
        case Setup::NoPort: break;
        }
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void cleanup() { QFile::remove(AppSettings::FilePath()); }

    void theProgramOutlivesItsStartUpWarnings_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("answerAtOnce");
        // The start of each box's text, in order.
        QTest::addColumn<QStringList>("warnings");
        const QStringList refused{QStringLiteral("设置文件 %1 中以下端口设置无法使用").arg(AppSettings::FilePath())};
        const QStringList unusable{QStringLiteral("设置文件 %1 无法使用（").arg(AppSettings::FilePath()),
                                   QStringLiteral("未发现串口!")};
        const QStringList noPort{QStringLiteral("未发现串口!")};
        for (const bool atOnce : {true, false}) {
            const char* answer = atOnce ? "answered at once" : "answered once the splash has gone";
            QTest::addRow("refused Ports lines, %s", answer) << Setup::RefusedPortsLines << atOnce << refused;
            QTest::addRow("an unusable settings file, %s", answer)
                << Setup::UnusableSettingsFile << atOnce << unusable;
            QTest::addRow("no port at all, %s", answer) << Setup::NoPort << atOnce << noPort;
        }
    }

    void theProgramOutlivesItsStartUpWarnings()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, answerAtOnce);
        QFETCH(QStringList, warnings);

        WindowHarness harness;
        // Before the harness goes: the windows use its ports.
        const auto deleteWindows = qScopeGuard(DeleteWindows);
        Prepare(setup, harness);
        if (QTest::currentTestFailed())
            return;
        QPointer<frmSplash> splash;
        QList<bool> mainWindowBehindEachBox;
        harness.whileShown = [&](const WindowHarness::Message&) {
            mainWindowBehindEachBox << (MainWindowOnScreen() != nullptr);
        };
        harness.AnswerBoxes([&splash, answerAtOnce] { return answerAtOnce || splash.isNull(); });

        // As main() starts the program, over the harness's ports.
        Module1::MainWindowAhead mainWindow(harness.library);
        splash = Module1::Main([&mainWindow] { mainWindow.Show(); }, [&mainWindow] { mainWindow.BuildStep(); });

        QElapsedTimer sinceStart;
        sinceStart.start();
        bool watched = false;
        QWidgetList onScreen;
        QString monitorAfterClick;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (sinceStart.elapsed() < WatchMs || BoxOnScreen())
                return;
            watch.stop();
            watched = true;
            onScreen = VisibleWindows();
            if (frmMain* window = MainWindowOnScreen()) {
                QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command23")), Qt::LeftButton);
                monitorAfterClick = window->findChild<QPlainTextEdit*>(QStringLiteral("txtMonitor"))->toPlainText();
            }
            QCoreApplication::exit(0);
        });
        watch.start(50);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(GiveUpMs);

        const int status = QApplication::exec();
        QVERIFY2(watched, status == 0 ? qPrintable(QStringLiteral("the program ended by itself after %1 ms")
                                                       .arg(sinceStart.elapsed()))
                                      : "a box was still open after a minute");
        QCOMPARE(harness.messages.size(), static_cast<std::size_t>(warnings.size()));
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            QVERIFY2(harness.messages[static_cast<std::size_t>(i)].text.startsWith(warnings[i]),
                     qPrintable(harness.messages[static_cast<std::size_t>(i)].text));
        }
        QCOMPARE(mainWindowBehindEachBox, QList<bool>(warnings.size(), true));
        QVERIFY(splash.isNull());
        QCOMPARE(onScreen.size(), qsizetype{1});
        QVERIFY(qobject_cast<frmMain*>(onScreen.front()));
        // "CLR" empties the monitor to a blank.
        QCOMPARE(monitorAfterClick, QStringLiteral(" "));
    }
};

QTEST_MAIN(StartupWarningsTest)
#include "StartupWarningsTest.moc"
