// The main window of a start-up, built while the splash shows: hidden and quiet until the
// splash asks for it, then loaded and shown as a window built at that moment would be.
#include "app/Main.h"
#include "app/frmSplash.h"
#include "tests/app/TopWindows.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QComboBox* PortList(QWidget& window)
{
    return window.findChild<QComboBox*>(QStringLiteral("ComboPort"));
}

}  // namespace

// Each test starts from cleared settings and a new harness. Message boxes are never shown; the
// recorder collects them instead.
class MainWindowAheadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<WindowHarness> harness;

    // Each box the window raises is appended to the harness's messages, so a test can count them
    // and read their text.
    frmMain::MessageBoxFn Recorder()
    {
        return [this](const QString& title, const QString& text, QMessageBox::Icon icon) {
            harness->messages.push_back({title, text, icon});
        };
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        WindowHarness::ClearSettings();
        harness = std::make_unique<WindowHarness>();
    }

    void cleanup()
    {
        // Only the windows: a list's popup is a top-level widget that its window deletes.
        QList<QPointer<QWidget>> windows;
        // Only parentless top-level widgets are collected. Because they are held by QPointer, one
        // already deleted by an earlier deletion reads as null, and deleting null does nothing.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (!widget->parentWidget())
                windows << widget;
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        // The harness goes after the windows that were built over it.
        harness.reset();
    }

    void builtOnceTheSplashIsPaintedAndLoadedOnlyWhenShown()
    {
        // No port is mapped and the machine's own are left out: the load warns "未发现串口!".
        Module1::MainWindowAhead ahead(harness->library, Recorder());
        // Main gets two callbacks. The first is asked to show the main window; the second runs one
        // BuildStep each time it is called, while the splash is up.
        QPointer<frmSplash> splash = Module1::Main([&ahead] { ahead.Show(); }, [&ahead] { ahead.BuildStep(); });
        // When Main returns, no build step has completed the window yet.
        QVERIFY(!ahead.Built());

        // QTRY_ spins the event loop, so the splash's build steps run here. The finished window is
        // hidden, has no warning, has an empty port list, and only the splash is visible.
        QTRY_VERIFY_WITH_TIMEOUT(ahead.Built(), 20000);
        QPointer<frmMain> window = ahead.Built();
        QVERIFY(Module1::SplashActive);
        QVERIFY(!window->isVisible());
        QVERIFY(harness->messages.empty());
        QCOMPARE(PortList(*window)->count(), 0);
        QCOMPARE(VisibleWindows(), QWidgetList{splash.data()});

        // Once shown, Built() returns null again, so ahead no longer hands the window out. The
        // single warning comes now, the window deletes itself on close, and the splash goes
        // afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 20000);
        QVERIFY(!ahead.Built());
        QCOMPARE(harness->messages.size(), std::size_t{1});
        QCOMPARE(harness->messages[0].text, QString("未发现串口!"));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 20000);
        QCOMPARE(VisibleWindows(), QWidgetList{window.data()});
    }

    void looksAsAWindowBuiltWhenItIsShown_data()
    {
        // The number of BuildStep calls made before Show. With 3, every step has run, and one more
        // call returns false.
        QTest::addColumn<int>("stepsAhead");
        QTest::newRow("none") << 0;
        QTest::newRow("made") << 1;
        QTest::newRow("made and styled") << 2;
        QTest::newRow("every step, the ports listed") << 3;
    }

    void looksAsAWindowBuiltWhenItIsShown()
    {
        QFETCH(int, stepsAhead);
        // With ports 2 and 5 mapped, a saved ComPort of "1" must come out as COM5 in both windows.
        harness->MapPort(2);
        harness->MapPort(5);
        AppSettings().setValue(QStringLiteral("Config/ComPort"), QStringLiteral("1"));
        AppSettings().setValue(QStringLiteral("Config/Baudrate"), QStringLiteral("3"));

        // The reference is a window built and shown in one go. The window built ahead must match
        // it pixel for pixel.
        QPointer<frmMain> atOnce = Module1::ShowMainWindow(harness->library, Recorder());
        Module1::MainWindowAhead ahead(harness->library, Recorder());
        for (int step = 0; step < stepsAhead; ++step)
            QVERIFY(ahead.BuildStep());
        // Only after all three steps does a further BuildStep report that nothing is left to do.
        if (stepsAhead == 3)
            QVERIFY(!ahead.BuildStep());
        QPointer<frmMain> builtAhead = ahead.Show();
        QVERIFY(builtAhead->isVisible());
        QCOMPARE(PortList(*builtAhead)->currentText(), QString("COM5"));
        QVERIFY(harness->messages.empty());
        QCOMPARE(builtAhead->grab().toImage(), atOnce->grab().toImage());
    }

    void aClickOnThePictureEndsTheProgramThoughTheMainWindowIsBuilt()
    {
        Module1::MainWindowAhead ahead(harness->library, Recorder());
        QPointer<frmSplash> splash = Module1::Main([&ahead] { ahead.Show(); }, [&ahead] { ahead.BuildStep(); });
        // Polls every 10 ms and clicks the picture only once the window exists, so the click lands
        // after building but before the window is shown.
        QTimer click;
        connect(&click, &QTimer::timeout, splash, [&] {
            if (ahead.Built()) {
                click.stop();
                QTest::mouseClick(splash, Qt::LeftButton, {}, OnThePicture);
            }
        });
        click.start(10);
        QTimer hang;
        hang.setSingleShot(true);
        // If the program hangs, this ends the loop with 1 after 20 s, so the comparison with 0
        // fails instead of blocking the run.
        connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        hang.start(20000);

        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(splash.isNull());
        QVERIFY(ahead.Built());
        // The built window outlives the end of the program without ever being shown, and no box
        // was raised.
        QVERIFY(!ahead.Built()->isVisible());
        QVERIFY(harness->messages.empty());
        QCOMPARE(VisibleWindows().size(), 0);
    }
};

QTEST_MAIN(MainWindowAheadTest)
#include "MainWindowAheadTest.moc"
