#pragma once

#include "app/ModOpenFile.h"

#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;
namespace Ui {
class frmSplash;
}

// The start-up window: the product picture, the name, maker and version, and the maker's
// web address as a link. Its timer brings up the main window, then closes the splash.
class frmSplash : public QWidget {
    Q_OBJECT

public:
    using ShowMainWindowFn = std::function<void()>;
    // The shell's "open" of a document or web address; tests put a recorder in its place.
    using ShellOpenFn = std::function<void(const QString& file, const QString& folder, int windowState)>;

    static constexpr std::chrono::milliseconds TickInterval{100};
    static constexpr int MainWindowTick = 15;
    static constexpr int CloseTick = 20;

    // Loading happens here. Tests give a tick interval that never comes and tick by hand.
    explicit frmSplash(ShowMainWindowFn showMainWindow, ShellOpenFn shellOpen = ModOpenFile::ShellOpen,
                       std::chrono::milliseconds tickInterval = TickInterval, QWidget* parent = nullptr);
    ~frmSplash() override;

    // One tick of Timer1.
    void Timer1_Timer();

signals:
    // A tick has passed and the main window is not yet due: until the next, the program is idle.
    void Ticked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Load();
    void Form_Activate();
    void Form_Click();
    void labURL_Click();
    void SetLinkColour(const QColor& colour);

    std::unique_ptr<Ui::frmSplash> ui;
    ShowMainWindowFn ShowMainWindow;
    ShellOpenFn ShellOpen;
    QPixmap Picture;
    QTimer* Timer1 = nullptr;
    int SplashTicks = 0;
};
