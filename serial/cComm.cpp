#include "serial/cComm.h"

#include "serial/Global.h"

#include "rtuline/Endpoint.h"

#include <algorithm>
#include <cmath>

cComm::cComm(PortLibrary& library, TickSource tickCount, QObject* parent)
    : QObject(parent), m_library(library), m_tickCount(std::move(tickCount)), RecvBuffer(RecvBufferSize, 0)
{
    Global::InitTables();
}

cComm::~cComm()
{
    if (oTimer)
        oTimer->stop();
    CloseComm();
}

void cComm::InitObject(QTimer* oFrmTimer)
{
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
    oTimer = oFrmTimer;
    oTimer->stop();
    oTimer->setInterval(PollIntervalMs);
    connect(oTimer, &QTimer::timeout, this, &cComm::PollTick);
}

int cComm::GetComPortList(std::vector<int>& outComPortList)
{
    outComPortList.assign(PortNumberCount, 0);
    int count = 0;
    for (int port = 1; port <= PortNumberCount; ++port) {
        if (m_library.sio_open(port) == SIO_OK)
            outComPortList[count++] = port;
        m_library.sio_close(port);
    }
    return count;
}

int cComm::OpenComm(int ComPort, int Baudrate, int StopBit, int Parity)
{
    if (m_PortOpen)
        return 2;

    Port = ComPort;
    BaudCode = static_cast<std::int16_t>(Global::BaudToCode(Baudrate));
    if (StopBit == 0)
        StopBitsCode = STOP_1;
    else if (StopBit == 1)
        StopBitsCode = STOP_2;
    if (Parity == 0)
        ParityCode = P_NONE;
    else if (Parity == 1)
        ParityCode = P_ODD;
    else if (Parity == 2)
        ParityCode = P_EVEN;

    if (BaudCode == -1)
        return 3;

    if (oTimer)
        oTimer->stop();
    if (m_library.sio_open(Port) != SIO_OK) {
        m_library.sio_close(Port);
        return 1;
    }
    if (!ApplyLineSettings()) {
        m_library.sio_close(Port);
        return 4;
    }
    m_PortOpen = true;
    ++m_Opening;
    if (oTimer)
        oTimer->start();
    return 0;
}

bool cComm::ApplyLineSettings()
{
    if (m_library.sio_ioctl(Port, BaudCode, ParityCode | DataBitsCode | StopBitsCode) != SIO_OK)
        return false;
    const int flowBits = (HardwareFlowControl == 1 ? FLOW_HARDWARE : 0) + (SoftwareFlowControl == 1 ? FLOW_SOFTWARE : 0);
    if (m_library.sio_flowctrl(Port, flowBits) != SIO_OK)
        return false;
    if (m_library.sio_DTR(Port, DtrState) != SIO_OK)
        return false;
    if (HardwareFlowControl == 0 && m_library.sio_RTS(Port, RtsState) != SIO_OK)
        return false;

    // Three character times, but never under 100 ms.
    const long baud = m_library.sio_getbaud(Port);
    long t = baud > 0 ? std::lround(std::nearbyint(1000.0 / static_cast<double>(baud))) : 0;
    if (t <= 0)
        t = 1;
    t *= 3;
    m_library.sio_SetWriteTimeouts(Port, t > 99 ? static_cast<unsigned long>(t) : 100UL);
    return true;
}

void cComm::CloseComm()
{
    m_library.sio_close(Port);
    m_PortOpen = false;
}

void cComm::SendData(const Module1::Bytes& arrData)
{
    unsigned long keptTimeout = 0;
    m_library.sio_GetWriteTimeouts(Port, keptTimeout);

    // Time for 256 characters, twice over: long enough for any frame at this rate.
    const long baud = m_library.sio_getbaud(Port);
    double t = baud > 0 ? 1000.0 / static_cast<double>(baud) : 1.0;
    if (t < 1)
        t = 1;
    m_library.sio_SetWriteTimeouts(Port, static_cast<unsigned long>(std::lround(std::nearbyint(t * 256 * 2))));

    m_library.sio_write(Port, reinterpret_cast<const char*>(arrData.data()), static_cast<int>(arrData.size()));

    m_library.sio_SetWriteTimeouts(Port, keptTimeout);
    emit OnSend(arrData);
}

Module1::Bytes cComm::GetData()
{
    const int count = std::max(m_DataLen, 1);
    Module1::Bytes data(RecvBuffer.begin(), RecvBuffer.begin() + count);
    m_DataLen = 0;
    return data;
}

std::string cComm::LastPortError() const
{
    return m_library.LastErrorText(Port);
}

bool cComm::ReachesDeviceServer(int port) const
{
    return RtuLine::LooksLikeUrl(m_library.DeviceName(port));
}

void cComm::PollTick()
{
    const int n = m_library.sio_read(Port, reinterpret_cast<char*>(ReadChunk.data()), ReadChunkSize);
    LastReadCount = n;

    if (n == SIO_PORTLOST && m_PortOpen) {
        CloseComm();
        emit PortLost();
    }

    if (n > 0) {
        // A reply never fills the buffer; a babbling line must not write past it.
        const int room = RecvBufferSize - m_DataLen;
        const int kept = std::min(n, room);
        std::copy_n(ReadChunk.begin(), kept, RecvBuffer.begin() + m_DataLen);
        m_DataLen += kept;
        IdleReported = false;
        LastRecvTick = m_tickCount();
    }

    if (IdleReported)
        return;

    // Unsigned difference: right across the counter's wrap.
    const std::uint32_t elapsed = m_tickCount() - LastRecvTick;
    if (elapsed > static_cast<std::uint32_t>(IdleGapMs)) {
        IdleReported = true;
        emit OnComm();
    }
}
