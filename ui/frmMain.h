#pragma once

#include "codec/Module1.h"
#include "detect/cAutoComm.h"
#include "serial/PortLibrary.h"
#include "serial/TickCount.h"
#include "serial/cComm.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class ReplyApplier;
namespace Ui {
class frmMain;
}

// The tool's working window: the port panel, the command buttons, the value boxes and
// the traffic monitor, with the command cycle that sends a request and handles its reply.
class frmMain : public QWidget {
    Q_OBJECT

public:
    // Every message box of the window goes through here; tests put a recorder in its place.
    using MessageBoxFn = std::function<void(const QString& title, const QString& text, QMessageBox::Icon icon)>;

    static const QString AppTitle;

    // Loading happens here: the port list is filled and the saved port and rate restored.
    explicit frmMain(PortLibrary& library, MessageBoxFn showMessage = {}, TickSource tickCount = GetTickCount,
                     QWidget* parent = nullptr);
    ~frmMain() override;

    // The window with its controls, not yet styled nor loaded: the start-up builds it while
    // the splash shows, and loads and shows it when it is due.
    static std::unique_ptr<frmMain> Unloaded(PortLibrary& library, MessageBoxFn showMessage = {});
    // Opens every COM number to see which open and names the device behind each, once: the
    // load fills the port list from this listing, and makes it unless it was made before.
    void ListPorts();
    // The window's load, once: the style sheet applied, the port list, the saved port and
    // rate. What it finds to warn of (an unusable settings file or "Ports" line, no port at
    // all) waits for ShowLoadWarnings.
    void Load();
    // The load's warnings, each in its box and each once. Called with the window on screen, so
    // that every box stands in front of it: a program whose only window on screen is a box
    // ends when the splash closes behind that box.
    void ShowLoadWarnings();

    // Sent and received frames are written to the monitor while this is true.
    bool AllowMonitor = false;
    // The kind of reply expected; -1 while an auto-detection owns the line.
    int PendingRequest = 0;
    // The last signed register value a reply of a tenths kind held.
    float LastValue = 0;

    // Sends one request written as hex text, with its CRC appended, and logs it; false when
    // nothing went out (a message box has said why).
    bool SendCommand(const QString& text);
    void AppendMonitor(const QString& text);
    // Takes what has been received, drops it unless it is a frame, shows what it means and logs
    // it. Called again while a reply's message box is open, it handles the new bytes after that.
    void HandleResponse();
    void SetButtonState();

private:
    struct LoadLater {};
    frmMain(LoadLater, PortLibrary& library, MessageBoxFn showMessage, TickSource tickCount, QWidget* parent);

    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();
    void oComm_OnComm();
    void oComm_PortLost();
    void Timer1_Timer();
    void HandleOneReply();

    // The auto-search (frmMainDetect.cpp).
    void Command1_Click();
    cAutoComm* NewDetector();
    void oAC_RecvData(const Module1::Bytes& outData, bool& isContinue);
    void oAC_StartDetect(int CurCommPort, int CurBaudrate);
    void oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void oAC_AllOK();

    void EnableLineSettings(bool enabled);
    void FillPortList();
    int ChosenPortNumber() const;

    std::unique_ptr<Ui::frmMain> ui;
    PortLibrary& m_library;
    MessageBoxFn ShowMessage;
    QTimer* timerPCComm = nullptr;
    QTimer* Timer1 = nullptr;
    std::unique_ptr<cComm> oComm;
    // A child of the window; replaced at each search and released when one ends.
    cAutoComm* oAC = nullptr;
    std::unique_ptr<ReplyApplier> m_replies;
    // The last frame sent: an adapter that hears its own transmission puts it before the reply.
    Module1::Bytes LastRequest;
    // The opening of the port (cComm::Opening) on which a read came back behind a copy of
    // itself: on that line every request is handed back, a write's alone proving nothing.
    std::optional<unsigned> EchoingOpening;
    struct ListedPort {
        int number;
        QString device;
    };
    std::optional<std::vector<ListedPort>> ListedPorts;
    struct Warning {
        QString text;
        QMessageBox::Icon icon;
    };
    std::vector<Warning> LoadWarnings;
    bool Loaded = false;
    bool HandlingReply = false;
    bool ReplyWaiting = false;
};
