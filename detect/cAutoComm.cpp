#include "detect/cAutoComm.h"

#include "codec/AdapterEcho.h"
#include "detect/TryWait.h"

#include <algorithm>

namespace {

constexpr int FirstStepMs = 300;
constexpr int ReplySettleMs = 300;
constexpr int NextStepMs = 10;
constexpr int LastBaudIndex = static_cast<int>(cAutoComm::BaudList.size()) - 1;
constexpr int FactoryBaudIndex = static_cast<int>(
    std::find(cAutoComm::BaudList.begin(), cAutoComm::BaudList.end(), static_cast<int>(ModuleLine::FactoryLine.baud)) -
    cAutoComm::BaudList.begin());
// OpenComm's status for a port that cannot be opened at all; any other failure (a rate the
// line-rate table lacks, settings the driver refuses) belongs to the rate alone.
constexpr int PortCannotOpen = 1;
// As much as the receive buffer holds: more than the serial library keeps for a port.
constexpr int MostDrainPolls = cComm::RecvBufferSize / cComm::ReadChunkSize;
// Address, function and CRC: nothing shorter is a Modbus reply.
constexpr std::size_t ShortestReply = 4;

bool IsReply(const Module1::Bytes& bytes)
{
    return bytes.size() >= ShortestReply && Module1::CheckFrameCrc(bytes, static_cast<int>(bytes.size()));
}

}  // namespace

cAutoComm::cAutoComm(QObject* parent) : QObject(parent) {}

void cAutoComm::InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Module1::Bytes& arrSendBuff)
{
    if (oComm)
        disconnect(oComm, nullptr, this, nullptr);
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
    if (oFrmComm)
        oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->stop();
        oFrmTimer->setInterval(FirstStepMs);
    }
    oComm = oFrmComm;
    oTimer = oFrmTimer;
    // The owner's own listeners were connected first and so run first: its tick handler
    // stops the timer before this one may start it again.
    if (oComm)
        connect(oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);
    if (oTimer)
        connect(oTimer, &QTimer::timeout, this, &cAutoComm::oTimer_Timer);
    ProbeFrame = arrSendBuff;
    m_DetectState = Idle;
    m_ComPort = 0;
    BaudIndex = -1;
}

void cAutoComm::StartAutoDetect()
{
    m_DetectState = NextStep;
    m_ComPort = 0;
    BaudIndex = -1;
    if (oTimer)
        oTimer->start();
}

int cAutoComm::Baudrate() const
{
    return BaudIndex >= 0 && BaudIndex <= LastBaudIndex ? BaudList[static_cast<std::size_t>(BaudIndex)] : 0;
}

void cAutoComm::GetCRC(const Module1::Bytes& Data, int Nums, std::uint8_t& crcL, std::uint8_t& crcH) const
{
    Module1::Crc16(Data, Nums, crcL, crcH);
}

bool cAutoComm::CheckCRC(const Module1::Bytes& Data, int Nums) const
{
    return Module1::CheckFrameCrc(Data, Nums);
}

std::string cAutoComm::GetHEXString(const Module1::Bytes& bytes) const
{
    return Module1::BytesToHexText(bytes);
}

std::optional<Module1::Bytes> cAutoComm::GetByteArrForHexString(std::string_view text, std::string_view Delimiter) const
{
    return Module1::HexTextToBytes(text, Delimiter);
}

void cAutoComm::StartTimer(int intervalMs)
{
    oTimer->setInterval(intervalMs);
    oTimer->start();
}

void cAutoComm::oTimer_Timer()
{
    if (!oTimer)
        return;
    oTimer->stop();
    if (!oComm) {
        m_DetectState = Idle;
        return;
    }
    switch (m_DetectState) {
    case NextStep: TakeNextStep(); break;
    case LineSettling: SendProbe(); break;
    case AwaitingReply: GiveUpTry(); break;
    case ReplyReceived: TakeReply(); break;
    case Idle: break;
    }
}

void cAutoComm::TakeNextStep()
{
    if (m_ComPort == 0 || BaudIndex == LastBaudIndex || oComm->ReachesDeviceServer(m_ComPort)) {
        BaudIndex = -1;
        ++m_ComPort;
        if (m_ComPort > LastPort) {
            Finish();
            return;
        }
    }
    ++BaudIndex;
    // A device server's serial side keeps its own rate whatever is set here: one try, at the
    // module's factory rate, says all there is to say.
    if (oComm->ReachesDeviceServer(m_ComPort))
        BaudIndex = FactoryBaudIndex;
    emit StartDetect(m_ComPort, Baudrate());

    oComm->CloseComm();
    const int status = oComm->OpenComm(m_ComPort, Baudrate(), 0, 0);
    if (oComm->PortOpen()) {
        // Back to the event loop before the probe: whatever the port still held from an
        // earlier try comes in meanwhile, and is dropped just before the probe goes out.
        m_DetectState = LineSettling;
        StartTimer(cComm::PollIntervalMs);
        return;
    }
    emit EndDetect(m_ComPort, Baudrate(), false);
    // A rate the serial layer or the driver cannot set says nothing about the port; the
    // port's other rates are still worth a try.
    if (status == PortCannotOpen)
        BaudIndex = LastBaudIndex;
    ContinueSoon();
}

void cAutoComm::SendProbe()
{
    // Polls now take in what the port has read since it was opened, so that all of it goes;
    // an answer can only be what arrives after the probe. A poll takes one chunk at most,
    // and a library that never runs dry must not hold the window here.
    for (int poll = 0; poll < MostDrainPolls; ++poll) {
        oComm->GetData();
        oComm->PollTick();
        if (oComm->DataLen() == 0)
            break;
    }
    oComm->GetData();
    oComm->SendData(ProbeFrame);
    m_DetectState = AwaitingReply;
    StartTimer(TryWait::WaitMs(ProbeFrame, Baudrate()));
}

void cAutoComm::GiveUpTry()
{
    oComm->CloseComm();
    StartTimer(NextStepMs);
    m_DetectState = NextStep;
    emit EndDetect(m_ComPort, Baudrate(), false);
}

void cAutoComm::TakeReply()
{
    RecvBytes = Module1::AfterEcho(oComm->GetData(), ProbeFrame);
    ContinueFlag = false;
    oComm->CloseComm();
    if (!IsReply(RecvBytes)) {
        emit EndDetect(m_ComPort, Baudrate(), false);
        ContinueSoon();
        return;
    }
    emit RecvData(RecvBytes, ContinueFlag);
    emit EndDetect(m_ComPort, Baudrate(), true);
    if (!ContinueFlag) {
        Finish();
        return;
    }
    ContinueSoon();
}

void cAutoComm::ContinueSoon()
{
    StartTimer(NextStepMs);
    m_DetectState = NextStep;
}

void cAutoComm::Finish()
{
    // The search is over: the borrowed port and timer go back to their owner untouched.
    m_DetectState = Idle;
    if (oComm)
        disconnect(oComm, nullptr, this, nullptr);
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
    emit AllOK();
}

void cAutoComm::oComm_OnComm()
{
    // Only bytes that came after this try's probe are its answer: a report while no probe
    // is out, or one for bytes already dropped, belongs to an earlier try.
    if (m_DetectState != AwaitingReply && m_DetectState != ReplyReceived)
        return;
    if (!oTimer || !oComm || oComm->DataLen() == 0)
        return;
    oTimer->stop();
    StartTimer(ReplySettleMs);
    m_DetectState = ReplyReceived;
}
