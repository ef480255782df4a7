#include "ui/frmMain.h"

#include "codec/AdapterEcho.h"

#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"
#include "protocol/ReplyDecoders.h"
#include "serial/AppSettings.h"
#include "serial/PortMap.h"
#include "ui/CommandButtons.h"
#include "ui/Maker.h"
#include "ui/RateRule.h"
#include "ui/ReplyApplier.h"
#include "ui/ShownEntry.h"
#include "ui/WindowIcon.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <utility>

const QString frmMain::AppTitle = QStringLiteral("VK35调试软件");

namespace {

const QString MonitorStartText = QStringLiteral("本软件不支持43000波特率\r\n电流电压软件切换\r\n");
const QString PleaseChoose = QStringLiteral("请选择");
constexpr int ResponseWaitMs = 300;

// The replies shown in volts or milliamperes by the analog type the window shows.
bool ConvertsByAnalogType(int kind)
{
    namespace Kind = RegisterMap::Kind;
    return kind == Kind::AdProtocol1 || kind == Kind::AdProtocol2 || kind == Kind::AdNevra;
}

// A stored list position: a whole number, else absent (0).
int StoredPosition(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int value = settings.value(key, 0).toString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

frmMain::frmMain(PortLibrary& library, MessageBoxFn showMessage, TickSource tickCount, QWidget* parent)
    : frmMain(LoadLater{}, library, std::move(showMessage), std::move(tickCount), parent)
{
    Load();
    ShowLoadWarnings();
}

std::unique_ptr<frmMain> frmMain::Unloaded(PortLibrary& library, MessageBoxFn showMessage)
{
    return std::unique_ptr<frmMain>(new frmMain(LoadLater{}, library, std::move(showMessage), GetTickCount, nullptr));
}

frmMain::frmMain(LoadLater, PortLibrary& library, MessageBoxFn showMessage, TickSource tickCount, QWidget* parent)
    // The flags are given here rather than set once the controls exist: setting them then
    // re-applies the style sheet to every control.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmMain>()), m_library(library), ShowMessage(std::move(showMessage))
{
    if (!ShowMessage) {
        ShowMessage = [this](const QString& title, const QString& text, QMessageBox::Icon icon) {
            QMessageBox box(icon, title, text, QMessageBox::Ok, this);
            box.exec();
        };
    }

    ui->setupUi(this);
    setWindowTitle(QStringLiteral("VK35 调试软件 ") + QString::fromUtf8(Maker::WebAddress).toUpper());
    setWindowIcon(WindowIcon());
    setFixedSize(size());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Both rate lists offer the module's rates; the PC side's cannot speak 43000 either, and
    // says so when it is tried.
    for (const std::string_view rate : RegisterMap::ModuleBaudRates) {
        ui->bt->addItem(QString::fromLatin1(rate.data(), static_cast<qsizetype>(rate.size())));
        ui->Combt->addItem(QString::fromLatin1(rate.data(), static_cast<qsizetype>(rate.size())));
    }
    // Lists start with nothing chosen; the editable ones invite a choice, and hold only the
    // module's entries whatever is typed into them.
    for (QComboBox* list : findChildren<QComboBox*>()) {
        list->setCurrentIndex(-1);
        if (list->isEditable()) {
            list->setInsertPolicy(QComboBox::NoInsert);
            list->setEditText(PleaseChoose);
        }
    }
    new RateRule(ui->bt);
    ui->txtMonitor->setPlainText(MonitorStartText);
    ui->txtMonitor->setMaximumBlockCount(5000);

    timerPCComm = new QTimer(this);
    timerPCComm->setObjectName(QStringLiteral("timerPCComm"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ResponseWaitMs);

    oComm = std::make_unique<cComm>(library, std::move(tickCount));
    connect(oComm.get(), &cComm::OnComm, this, &frmMain::oComm_OnComm);
    // Queued: the message box must not open inside the poll tick that found the loss.
    connect(oComm.get(), &cComm::PortLost, this, &frmMain::oComm_PortLost, Qt::QueuedConnection);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(ui->cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    connect(ui->cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
    connect(ui->Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    new CommandButtons(*this, ShowMessage);  // a child of the window, which owns it
    m_replies = std::make_unique<ReplyApplier>(*this);
}

frmMain::~frmMain()
{
    oComm->CloseComm();
    delete oAC;
}

void frmMain::Load()
{
    if (Loaded)
        return;
    Loaded = true;
    // The style sheet's fonts, now rather than at the first show: what the load and a caller
    // read of the controls is what will be shown.
    ensurePolished();
    AllowMonitor = true;
    oAC = NewDetector();
    ui->StopBit->setCurrentIndex(0);
    ui->Parity->setCurrentIndex(0);
    oComm->InitObject(timerPCComm);
    SetButtonState();

    if (const QString problem = AppSettings::Problem(); !problem.isEmpty())
        LoadWarnings.push_back(
            {QStringLiteral("设置文件 %1 无法使用（%2），未读取端口设置。").arg(AppSettings::FilePath(), problem),
             QMessageBox::Warning});
    else if (const QStringList refused = PortMap::RefusedPorts().values(); !refused.isEmpty())
        LoadWarnings.push_back({QStringLiteral("设置文件 %1 中以下端口设置无法使用，这些COM号不会打开：\n%2")
                                    .arg(AppSettings::FilePath(), refused.join(QLatin1Char('\n'))),
                                QMessageBox::Warning});
    ListPorts();
    AppSettings settings;
    settings.beginGroup(QStringLiteral("Config"));
    if (ListedPorts->empty()) {
        LoadWarnings.push_back({QStringLiteral("未发现串口!"), QMessageBox::Information});
    } else {
        FillPortList();
        const int stored = StoredPosition(settings, QStringLiteral("ComPort"));
        ui->ComboPort->setCurrentIndex(stored >= 0 && stored < ui->ComboPort->count() ? stored : -1);
    }
    const int rate = StoredPosition(settings, QStringLiteral("Baudrate"));
    ui->Combt->setCurrentIndex(rate >= 0 && rate < ui->Combt->count() ? rate : 0);
}

void frmMain::ShowLoadWarnings()
{
    // Taken first: a box's own event loop must not show them again.
    const std::vector<Warning> warnings = std::exchange(LoadWarnings, {});
    for (const Warning& warning : warnings)
        ShowMessage(QStringLiteral("警告"), warning.text, warning.icon);
}

void frmMain::ListPorts()
{
    if (ListedPorts)
        return;
    std::vector<int> ports;
    const int count = oComm->GetComPortList(ports);
    ListedPorts.emplace();
    // Each device named now, beside its open: later the numbers may name other devices.
    for (int i = 0; i < count; ++i)
        ListedPorts->push_back({ports[i], QString::fromStdString(m_library.DeviceName(ports[i]))});
}

void frmMain::FillPortList()
{
    ui->ComboPort->clear();
    for (const ListedPort& port : *ListedPorts) {
        ui->ComboPort->addItem(QStringLiteral("COM%1").arg(port.number));
        ui->ComboPort->setItemData(ui->ComboPort->count() - 1, port.device, Qt::ToolTipRole);
    }
}

void frmMain::SetButtonState()
{
    const bool open = oComm->PortOpen();
    ui->ComboPort->setEnabled(!open);
    ui->cmdOpenPort->setEnabled(!open);
    ui->cmdClosePort->setEnabled(open);
}

void frmMain::EnableLineSettings(bool enabled)
{
    ui->Command1->setEnabled(enabled);
    ui->Combt->setEnabled(enabled);
    ui->StopBit->setEnabled(enabled);
    ui->Parity->setEnabled(enabled);
}

int frmMain::ChosenPortNumber() const
{
    return ui->ComboPort->currentText().mid(3).toInt();
}

void frmMain::cmdOpenPort_Click()
{
    const QString portText = ui->ComboPort->currentText();
    if (portText.isEmpty())
        return;

    const QString rateText = ui->Combt->currentText();
    // Read as the list shows it: a text that is no rate of the list is refused, never read as 0.
    const std::optional<unsigned> rate = ModuleLine::RateOf(rateText.toStdString());
    if (!rate) {
        ShowMessage(AppTitle, QStringLiteral("%1 打开失败: 请从列表中选择波特率").arg(portText), QMessageBox::Information);
        return;
    }

    const int port = ChosenPortNumber();
    const int status = oComm->OpenComm(port, static_cast<int>(*rate), ui->StopBit->currentIndex(),
                                       ui->Parity->currentIndex());
    SetButtonState();

    AppSettings settings;
    settings.beginGroup(QStringLiteral("Config"));
    settings.setValue(QStringLiteral("ComPort"), QString::number(ui->ComboPort->currentIndex()));
    settings.setValue(QStringLiteral("Baudrate"), QString::number(ui->Combt->currentIndex()));

    if (oComm->PortOpen()) {
        EnableLineSettings(false);
        return;
    }
    // The panel stays as it was, so another rate or port can be tried at once.
    const QString reason = status == 3 ? QStringLiteral("PC端不支持波特率 %1").arg(rateText)
                                       : QStringLiteral("无法打开该串口（%1）").arg(QString::fromStdString(oComm->LastPortError()));
    ShowMessage(AppTitle, QStringLiteral("%1 打开失败: %2").arg(portText, reason), QMessageBox::Information);
}

void frmMain::cmdClosePort_Click()
{
    oComm->CloseComm();
    SetButtonState();
    EnableLineSettings(true);
}

void frmMain::oComm_PortLost()
{
    SetButtonState();
    EnableLineSettings(true);
    const QString text = QStringLiteral("串口 %1 已断开，已关闭该串口").arg(ui->ComboPort->currentText());
    AppendMonitor(text);
    ShowMessage(AppTitle, text, QMessageBox::Information);
}

void frmMain::Command23_Click()
{
    ui->txtMonitor->setPlainText(QStringLiteral(" "));
}

bool frmMain::SendCommand(const QString& text)
{
    const auto bytes = Module1::HexTextToBytes(text.toStdString());
    if (!bytes) {
        ShowMessage(AppTitle, QStringLiteral("命令格式错误，未发送: %1").arg(text), QMessageBox::Information);
        return false;
    }
    const Module1::Bytes frame = Module1::AppendCrc(*bytes);
    if (!oComm->PortOpen()) {
        ShowMessage(AppTitle, QStringLiteral("串口未打开!"), QMessageBox::Information);
        return false;
    }
    oComm->SendData(frame);
    LastRequest = frame;
    if (AllowMonitor)
        AppendMonitor(QStringLiteral("发送: \r\n") + QString::fromStdString(Module1::BytesToHexText(frame)));
    return true;
}

void frmMain::AppendMonitor(const QString& text)
{
    QTextCursor cursor = ui->txtMonitor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + QStringLiteral("\r\n"));
    ui->txtMonitor->setTextCursor(cursor);
    ui->txtMonitor->ensureCursorVisible();
}

void frmMain::oComm_OnComm()
{
    if (PendingRequest == -1)
        return;
    Timer1->stop();
    Timer1->start();
}

void frmMain::Timer1_Timer()
{
    Timer1->stop();
    if (PendingRequest != -1)
        HandleResponse();
}

void frmMain::HandleResponse()
{
    // A reply's message box runs its own event loop, and the response timer with it: bytes
    // that end meanwhile wait until that reply has been logged, as any later reply would.
    if (HandlingReply) {
        ReplyWaiting = true;
        return;
    }
    HandlingReply = true;
    do {
        ReplyWaiting = false;
        HandleOneReply();
    } while (ReplyWaiting);
    HandlingReply = false;
}

void frmMain::HandleOneReply()
{
    if (PendingRequest == -1)
        return;
    const Module1::Bytes received = oComm->GetData();
    if (Module1::ShowsEcho(received, LastRequest))
        EchoingOpening = oComm->Opening();
    // A burst that is the request and nothing more is the module's own echo of a write, unless
    // this line hands back every request: then the copy is the adapter's, and the module has
    // not answered.
    if (received == LastRequest && EchoingOpening == oComm->Opening())
        return;
    const Module1::Bytes frame = received == LastRequest ? received : Module1::AfterEcho(received, LastRequest);
    if (frame.size() < 2)
        return;
    if (!Module1::CheckFrameCrc(frame, static_cast<int>(frame.size())))
        return;
    const int analogPosition = ConvertsByAnalogType(PendingRequest) ? TakeShownEntry(*ui->Analog_type1) : -1;
    const auto reply = ReplyDecoders::Decode(PendingRequest, frame, analogPosition);
    m_replies->Show(PendingRequest, reply);
    if (reply.LastValue)
        LastValue = *reply.LastValue;
    // Modal, before the log: the echo's line appears once the user has closed the box.
    if (reply.message)
        ShowMessage(AppTitle, QString::fromStdString(*reply.message), QMessageBox::NoIcon);
    if (AllowMonitor) {
        AppendMonitor(QStringLiteral("接收: \r\n") + QString::fromStdString(Module1::BytesToHexText(received)));
        if (reply.refusal)
            AppendMonitor(QString::fromStdString(ExceptionReplies::MonitorLine(*reply.refusal)));
    }
}
