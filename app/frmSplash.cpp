#include "app/frmSplash.h"

#include "app/Main.h"
#include "app/ProductPicture.h"
#include "ui/Maker.h"
#include "ui/WindowIcon.h"
#include "ui_frmSplash.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

frmSplash::frmSplash(ShowMainWindowFn showMainWindow, ShellOpenFn shellOpen, std::chrono::milliseconds tickInterval,
                     QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmSplash>()), ShowMainWindow(std::move(showMainWindow)),
      ShellOpen(std::move(shellOpen)), Picture(ProductPicture())
{
    ui->setupUi(this);
    setWindowIcon(WindowIcon());
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // A splash window does not keep a program alive by default; this one is its first window.
    setAttribute(Qt::WA_QuitOnClose);
    setFixedSize(size());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Clicks on the copyright frame are not clicks on the picture.
    ui->Frame1->setAttribute(Qt::WA_NoMousePropagation);
    ui->Frame1->installEventFilter(this);
    ui->labURL->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(tickInterval);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Load()
{
    ui->Label1->setText(QStringLiteral("VK35 温度变送模块调试软件 %1 V1.0").arg(QString::fromUtf8(Maker::CompanyName)));
    ui->labURL->setText(QString::fromUtf8(Maker::WebAddress));
    SetLinkColour(Qt::black);
    // Sized to its text, the link keeps its right-hand edge.
    const int rightEdge = ui->labURL->x() + ui->labURL->width();
    ui->labURL->adjustSize();
    ui->labURL->move(rightEdge - ui->labURL->width(), ui->labURL->y());
}

bool frmSplash::event(QEvent* event)
{
    // Being shown counts as an activation: a window manager need not give a splash the focus.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        Form_Activate();
    return QWidget::event(event);
}

void frmSplash::Form_Activate()
{
    if (!Module1::SplashActive)
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    ++SplashTicks;
    if (SplashTicks < MainWindowTick)
        emit Ticked();
    if (SplashTicks == MainWindowTick) {
        Module1::SplashActive = false;
        // Asked for, not shown from inside this tick: the main window's load may hold a
        // message box open, and the splash must go on ticking and close on time behind it.
        // The application, not the splash, carries the call, as the splash may be gone first.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [show = ShowMainWindow] { show(); },
                                  Qt::QueuedConnection);
    } else if (SplashTicks == CloseTick) {
        Timer1->stop();
        SplashTicks = 0;
        close();
    }
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, Picture);
}

void frmSplash::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Form_Click();
}

void frmSplash::Form_Click()
{
    Timer1->stop();
    close();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->labURL) {
        // Taken here, so that the frame beneath never sees them.
        if (event->type() == QEvent::MouseMove) {
            SetLinkColour(Qt::blue);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() == Qt::LeftButton && ui->labURL->rect().contains(release->position().toPoint()))
                labURL_Click();
            return true;
        }
    } else if (watched == ui->Frame1 && event->type() == QEvent::MouseMove) {
        SetLinkColour(Qt::black);
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::labURL_Click()
{
    ShellOpen(ui->labURL->text(), QString(), ModOpenFile::SW_SHOWNOACTIVATE);
}

void frmSplash::SetLinkColour(const QColor& colour)
{
    QPalette palette = ui->labURL->palette();
    palette.setColor(QPalette::WindowText, colour);
    ui->labURL->setPalette(palette);
}
