#pragma once

#include "codec/Module1.h"
#include "serial/PortLibrary.h"
#include "serial/TickCount.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The one road to the COM ports: opens and configures a port through the serial library,
// writes frames, polls the port on a borrowed timer and reports the end of each reply by
// a silence rule (OnComm once no byte has come for more than IdleGapMs).
class cComm : public QObject {
    Q_OBJECT

public:
    static constexpr int ReadChunkSize = 1024;
    static constexpr int RecvBufferSize = 20480;
    static constexpr int PortNumberCount = 100;
    static constexpr int PollIntervalMs = 50;

    explicit cComm(PortLibrary& library, TickSource tickCount = GetTickCount, QObject* parent = nullptr);
    ~cComm() override;

    // Takes the owner's timer as the poll timer (stopped, 50 ms); it is started by OpenComm.
    void InitObject(QTimer* oFrmTimer);

    // Fills outComPortList (100 entries) with the port numbers 1..100 that open; returns how many.
    int GetComPortList(std::vector<int>& outComPortList);

    // 0 opened, 1 the port cannot be opened, 2 already open, 3 baud rate not in the table,
    // 4 the port opened but refused the line settings (and is closed again).
    int OpenComm(int ComPort, int Baudrate, int StopBit, int Parity);
    void CloseComm();

    void SendData(const Module1::Bytes& arrData);
    Module1::Bytes GetData();

    int DataLen() const { return m_DataLen; }
    bool PortOpen() const { return m_PortOpen; }
    // Counts the opens that succeeded: what is learnt of a line holds for one opening only,
    // since the next may reach another adapter.
    unsigned Opening() const { return m_Opening; }

    // Why the last open of the current port failed, as the serial library tells it.
    std::string LastPortError() const;

    // The port number names a device server, whose serial side keeps its own rate.
    bool ReachesDeviceServer(int port) const;

    // One tick of the poll timer.
    void PollTick();

signals:
    void OnComm();
    void OnSend(const Module1::Bytes& SendBytes);
    // The device went away while open (an adapter pulled out); the port has been closed.
    void PortLost();

private:
    bool ApplyLineSettings();

    PortLibrary& m_library;
    TickSource m_tickCount;

    QPointer<QTimer> oTimer;
    std::array<std::uint8_t, ReadChunkSize> ReadChunk{};
    std::vector<std::uint8_t> RecvBuffer;
    int m_DataLen = 0;
    bool m_PortOpen = false;
    unsigned m_Opening = 0;
    std::uint32_t LastRecvTick = 0;
    bool IdleReported = true;
    int IdleGapMs = 100;
    int LastReadCount = 0;
    int Port = 1;
    std::int16_t BaudCode = 12;
    std::int16_t ParityCode = P_NONE;
    std::int16_t DataBitsCode = BIT_8;
    std::int16_t StopBitsCode = STOP_1;
    std::int16_t HardwareFlowControl = 0;
    std::int16_t SoftwareFlowControl = 0;
    std::int16_t DtrState = 1;
    std::int16_t RtsState = 1;
};
