// The start-up: the splash's ticks, clicks, activations and link, how the program ends,
// and how the main window lets go of its port.
#include "app/Main.h"
#include "app/ProductPicture.h"
#include "app/frmSplash.h"
#include "tests/app/TopWindows.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One recorded request from the splash's open callback: the file, the folder and the window state
// it passed.
struct ShellCall {
    QString file;
    QString folder;
    int windowState;
};

// Ticks by hand, each followed by the calls it queued (the main window it asks for).
void Tick(frmSplash& splash, int times)
{
    for (int i = 0; i < times; ++i) {
        splash.Timer1_Timer();
        // Without this, the main window requested by the fifteenth tick would wait for an event
        // loop that these tests never run.
        QCoreApplication::sendPostedEvents();
    }
}

QTimer* Timer1(QWidget& splash)
{
    return splash.findChild<QTimer*>(QStringLiteral("Timer1"));
}

QLabel* Label(QWidget& splash, const char* name)
{
    return splash.findChild<QLabel*>(QString::fromLatin1(name));
}

QGroupBox* Frame1(QWidget& splash)
{
    return splash.findChild<QGroupBox*>(QStringLiteral("Frame1"));
}

void Activate(QWidget& splash)
{
    // sendEvent delivers the event synchronously, so the splash has handled the activation by the
    // time Activate returns.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&splash, &activation);
}

QColor LinkColour(QWidget& splash)
{
    // The link's colour is read from the WindowText role of its palette, which changes as the
    // mouse moves over it.
    return Label(splash, "labURL")->palette().color(QPalette::WindowText);
}

// The mouse moving over `widget` with no button down, delivered as the window would deliver it.
void MoveOver(QWidget* widget, QPoint pos)
{
    // The global position is mapped from the widget's own position, so that both coordinates agree
    // as a real move event's would.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The edges of the lettering come out a shade different from one drawing to the next (up to
// 16 levels); the picture moved by a single pixel differs by far more.
bool AlmostEqual(const QImage& a, const QImage& b)
{
    // The tolerance applies per colour channel. Alpha is never compared, so callers convert both
    // images to RGB32 first.
    constexpr int Tolerance = 24;
    // Images of different sizes fail before any pixel is read.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A single channel of a single pixel beyond the tolerance fails the whole comparison.
            if (std::abs(qRed(p) - qRed(q)) > Tolerance || std::abs(qGreen(p) - qGreen(q)) > Tolerance
                || std::abs(qBlue(p) - qBlue(q)) > Tolerance)
                return false;
        }
    }
    return true;
}

}  // namespace

// Most tests build the splash directly. A plain widget stands in for the main window and a
// recorder stands in for the shell, so ticks, clicks and links can be checked in isolation.
class SplashTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    // Counts how many times the splash asked for the main window.
    int mainWindowsShown = 0;
    std::unique_ptr<QWidget> mainWindow;
    std::vector<ShellCall> shellCalls;

    // The main window's stand-in: counted, and shown as the real one would be.
    void ShowMainWindow()
    {
        ++mainWindowsShown;
        mainWindow = std::make_unique<QWidget>();
        mainWindow->show();
    }

    // A splash whose own timer never comes: the test ticks it by hand.
    std::unique_ptr<frmSplash> HandTickedSplash()
    {
        // Set by hand because this splash is built without Main. The fifteenth tick is expected to
        // clear it.
        Module1::SplashActive = true;
        // The third argument is the timer's interval. Main's own splash uses 100 ms, while 24
        // hours keeps Timer1 active but silent for the whole test.
        auto splash = std::make_unique<frmSplash>(
            [this] { ShowMainWindow(); },
            [this](const QString& file, const QString& folder, int state) { shellCalls.push_back({file, folder, state}); },
            24h);
        splash->show();
        return splash;
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        mainWindowsShown = 0;
        shellCalls.clear();
    }

    void cleanup()
    {
        mainWindow.reset();
        // Deletes every remaining top-level widget, the splash included, and then checks that
        // nothing is left visible for the next test.
        qDeleteAll(QApplication::topLevelWidgets());
        QCOMPARE(VisibleWindows().size(), 0);
    }

    void theSplashAsItIsShown()
    {
        // The splash deletes itself when closed, so it is held by QPointer and becomes null once
        // it has gone.
        QPointer<frmSplash> splash = Module1::Main([this] { ShowMainWindow(); });
        QVERIFY(Module1::SplashActive);
        QVERIFY(splash->isVisible());
        QVERIFY(splash->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(splash->windowType(), Qt::SplashScreen);
        QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(splash->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!splash->windowIcon().isNull());
        QCOMPARE(splash->size(), QSize(801, 712));
        // Minimum and maximum sizes are equal, which fixes the size at 801 by 712.
        QCOMPARE(splash->minimumSize(), splash->maximumSize());
        // The frame's centre must lie within 2 pixels, with x and y distances summed, of the
        // centre of the screen's available area. An odd width such as 801 cannot be centred
        // exactly.
        const QPoint offCentre = splash->frameGeometry().center() - splash->screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QCOMPARE(Timer1(*splash)->interval(), 100);
        QVERIFY(Timer1(*splash)->isActive());

        // The picture, unscaled from the top left, over everything above the frame.
        const QImage shown = splash->grab(QRect(0, 0, 800, 641)).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(AlmostEqual(shown, ProductPicture().toImage().convertToFormat(QImage::Format_RGB32)));

        // The frame starts at y 642, one row below the 641 rows compared with the picture.
        QCOMPARE(Frame1(*splash)->geometry(), QRect(0, 642, 802, 67));
        QCOMPARE(Frame1(*splash)->title(), QString("版权信息"));
        QLabel* label1 = Label(*splash, "Label1");
        QCOMPARE(label1->parentWidget(), Frame1(*splash));
        QCOMPARE(label1->geometry(), QRect(9, 18, 484, 19));
        QCOMPARE(label1->text(), QString("VK35 温度变送模块调试软件 示例仪表有限公司 V1.0"));
        QLabel* link = Label(*splash, "labURL");
        QCOMPARE(link->parentWidget(), Frame1(*splash));
        QCOMPARE(link->text(), QString("www.example.com"));
        QCOMPARE(link->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(link->size(), link->sizeHint());
        // The link is right-aligned and sized to its hint, so its right edge at 346 + 144 = 490
        // stays fixed whatever width its text takes.
        QCOMPARE(link->x() + link->width(), 346 + 144);
        QCOMPARE(link->y(), 36);
        QCOMPARE(LinkColour(*splash), QColor(Qt::black));
        for (QLabel* label : {label1, link}) {
            QCOMPARE(label->font().family(), QString("宋体"));
            QCOMPARE(label->font().pointSize(), 9);
        }
    }

    // Ticks 1 to 14 only emit Ticked. Tick 15 asks for the main window and clears SplashActive but
    // leaves the timer running. Tick 20 hides the splash and stops the timer. Ticked is not
    // emitted from tick 15 on, so the spy stays at 14.
    void theMainWindowComesAtTheFifteenthTickAndTheSplashGoesAtTheTwentieth()
    {
        auto splash = HandTickedSplash();
        QSignalSpy idleTicks(splash.get(), &frmSplash::Ticked);
        QVERIFY(Timer1(*splash)->isActive());
        Tick(*splash, 14);
        QCOMPARE(mainWindowsShown, 0);
        QCOMPARE(idleTicks.size(), 14);
        QVERIFY(Module1::SplashActive);

        Tick(*splash, 1);
        QCOMPARE(mainWindowsShown, 1);
        QVERIFY(mainWindow->isVisible());
        QVERIFY(!Module1::SplashActive);
        QVERIFY(Timer1(*splash)->isActive());

        Tick(*splash, 4);
        QVERIFY(splash->isVisible());
        Tick(*splash, 1);
        QVERIFY(!splash->isVisible());
        QVERIFY(!Timer1(*splash)->isActive());
        QCOMPARE(mainWindowsShown, 1);
        QCOMPARE(idleTicks.size(), 14);
        QCOMPARE(VisibleWindows(), QWidgetList{mainWindow.get()});
    }

    // At the real 100 ms interval, 15 ticks take 1.5 s and 20 take 2 s. The lower bounds of 1300
    // and 1800 ms leave room for timers that fire slightly early.
    void withoutInteractionTheMainWindowComesAfterOneAndAHalfSecondsAndTheSplashGoesAfterTwo()
    {
        QElapsedTimer clock;
        clock.start();
        QPointer<frmSplash> splash = Module1::Main([this] { ShowMainWindow(); });
        QTRY_COMPARE_WITH_TIMEOUT(mainWindowsShown, 1, 20000);
        const qint64 mainWindowAt = clock.elapsed();
        QVERIFY(splash);
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 20000);
        const qint64 splashGoneAt = clock.elapsed();
        // Timers may fire a little early, never by whole ticks.
        QVERIFY2(mainWindowAt >= 1300, qPrintable(QString::number(mainWindowAt)));
        QVERIFY2(splashGoneAt >= 1800, qPrintable(QString::number(splashGoneAt)));
        QCOMPARE(mainWindowsShown, 1);
        QCOMPARE(VisibleWindows(), QWidgetList{mainWindow.get()});
    }

    void aClickOnThePictureBeforeTheMainWindowEndsTheProgram()
    {
        QPointer<frmSplash> splash = Module1::Main([this] { ShowMainWindow(); });
        // A zero-delay single shot delivers the click as soon as exec starts the loop, well before
        // tick 15. The click must end the loop with 0 before any main window is requested.
        QTimer::singleShot(0, splash, [&splash] { QTest::mouseClick(splash, Qt::LeftButton, {}, OnThePicture); });
        QTimer hang;
        hang.setSingleShot(true);
        connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        hang.start(20000);

        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(splash.isNull());
        QCOMPARE(mainWindowsShown, 0);
        QCOMPARE(VisibleWindows().size(), 0);
    }

    // After tick 15 the main window exists. A click on the picture then hides the splash and stops
    // its timer, but the main window stays on screen.
    void aClickOnThePictureAfterTheMainWindowClosesOnlyTheSplash()
    {
        auto splash = HandTickedSplash();
        Tick(*splash, 15);
        QTest::mouseClick(splash.get(), Qt::LeftButton, {}, OnThePicture);
        QVERIFY(!splash->isVisible());
        QVERIFY(!Timer1(*splash)->isActive());
        QCOMPARE(VisibleWindows(), QWidgetList{mainWindow.get()});
    }

    // After 3 ticks, clicks on the frame and on Label1 reach the shell not at all. A click on the
    // link passes its text, an empty folder and SW_SHOWNOACTIVATE, and leaves the splash and its
    // timer untouched, so 12 more ticks, 15 in all, still bring the main window.
    void clicksOnTheFrameDoNothingAndTheLinkOnlyOpensTheAddress()
    {
        auto splash = HandTickedSplash();
        Tick(*splash, 3);
        QTest::mouseClick(Frame1(*splash), Qt::LeftButton, {}, QPoint(600, 30));
        QTest::mouseClick(Label(*splash, "Label1"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(shellCalls.empty());

        QTest::mouseClick(Label(*splash, "labURL"), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shellCalls.size(), std::size_t{1});
        QCOMPARE(shellCalls[0].file, QString("www.example.com"));
        QCOMPARE(shellCalls[0].folder, QString());
        QCOMPARE(shellCalls[0].windowState, ModOpenFile::SW_SHOWNOACTIVATE);

        QVERIFY(splash->isVisible());
        QVERIFY(Timer1(*splash)->isActive());
        Tick(*splash, 12);
        QCOMPARE(mainWindowsShown, 1);
    }

    // An activation before tick 15 leaves the timer running. Once the main window has been
    // requested, an activation stops the timer, and the splash then stays until it is clicked. A
    // second activation changes nothing.
    void aLaterActivationStopsTheTimerAndTheSplashStays()
    {
        auto splash = HandTickedSplash();
        Activate(*splash);
        QVERIFY(Timer1(*splash)->isActive());
        Tick(*splash, 15);
        QVERIFY(Timer1(*splash)->isActive());

        Activate(*splash);
        QVERIFY(!Timer1(*splash)->isActive());
        QVERIFY(splash->isVisible());
        Activate(*splash);
        QVERIFY(!Timer1(*splash)->isActive());

        QTest::mouseClick(splash.get(), Qt::LeftButton, {}, OnThePicture);
        QVERIFY(!splash->isVisible());
    }

    // Hovering over the link turns it blue, moving over the frame away from the link turns it
    // black, and hovering again turns it blue again.
    void theLinkIsBlueUnderTheMouseAndBlackOverTheFrame()
    {
        auto splash = HandTickedSplash();
        QLabel* link = Label(*splash, "labURL");
        MoveOver(link, QPoint(5, 5));
        QCOMPARE(LinkColour(*splash), QColor(Qt::blue));
        MoveOver(Frame1(*splash), QPoint(700, 30));
        QCOMPARE(LinkColour(*splash), QColor(Qt::black));
        MoveOver(link, QPoint(5, 5));
        QCOMPARE(LinkColour(*splash), QColor(Qt::blue));
    }

    void theSplashClosesOnTimeWhileTheMainWindowsLoadWarns()
    {
        // No port is mapped and the machine's own are left out: the load warns "未发现串口!",
        // and its box stays open until the splash has gone (or far longer than that takes).
        WindowHarness::ClearSettings();
        WindowHarness harness;
        QPointer<frmSplash> splash;
        QPointer<frmMain> window;
        QStringList warnings;
        bool splashGoneWhileTheBoxWasOpen = false;
        // The callback runs its own event loop, as a modal box would. It polls every 10 ms until
        // the splash is gone or hidden, caps the wait at 20 s, and records whether the splash had
        // gone when the loop ended.
        const auto holdTheBoxOpen = [&](const QString&, const QString& text, QMessageBox::Icon) {
            warnings << text;
            QEventLoop box;
            QTimer watch;
            connect(&watch, &QTimer::timeout, &box, [&] {
                if (splash.isNull() || !splash->isVisible())
                    box.quit();
            });
            watch.start(10);
            QTimer::singleShot(20000, &box, &QEventLoop::quit);
            box.exec();
            splashGoneWhileTheBoxWasOpen = splash.isNull() || !splash->isVisible();
        };

        // window is assigned only after ShowMainWindow returns, which happens after the warning's
        // loop ends. The wait therefore allows 30 s, past that loop's 20 s cap.
        splash = Module1::Main([&] { window = Module1::ShowMainWindow(harness.library, holdTheBoxOpen); });
        QTRY_VERIFY_WITH_TIMEOUT(!window.isNull(), 30000);

        QCOMPARE(warnings, QStringList{"未发现串口!"});
        QVERIFY(splashGoneWhileTheBoxWasOpen);
        QVERIFY(window->isVisible());
        // Deleted here, before the local harness whose ports the window uses goes out of scope.
        delete window;
    }

    // Opening COM1 at 9600 makes the library report that baud. Closing the window must then delete
    // it and close the port, so the port reports SIO_BADPORT and can be opened and closed again.
    void closingTheMainWindowClosesThePortAndReleasesTheWindow()
    {
        WindowHarness::ClearSettings();
        WindowHarness harness;
        harness.MapPort(1);
        QPointer<frmMain> window = Module1::ShowMainWindow(
            harness.library, [&harness](const QString& title, const QString& text, QMessageBox::Icon icon) {
                harness.messages.push_back({title, text, icon});
            });
        window->findChild<QComboBox*>(QStringLiteral("ComboPort"))->setCurrentText(QStringLiteral("COM1"));
        window->findChild<QComboBox*>(QStringLiteral("Combt"))->setCurrentText(QStringLiteral("9600"));
        window->findChild<QPushButton*>(QStringLiteral("cmdOpenPort"))->click();
        QCOMPARE(harness.library.sio_getbaud(1), 9600L);

        window->close();
        // The window deletes itself on close, which only schedules the deletion. Flushing
        // DeferredDelete events carries it out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QCOMPARE(harness.library.sio_getbaud(1), long(SIO_BADPORT));
        QCOMPARE(harness.library.sio_open(1), SIO_OK);
        QCOMPARE(harness.library.sio_close(1), SIO_OK);
        QVERIFY(harness.messages.empty());
    }
};

QTEST_MAIN(SplashTest)
#include "SplashTest.moc"
