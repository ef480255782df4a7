#pragma once

#include "codec/Module1.h"
#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"
#include "serial/cComm.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Searches COM1..COM16 at eleven baud rates for a module that answers a probe. It owns no
// port and no timer: it borrows the window's serial port object and response timer, and
// every step runs on a tick of that timer, so the window stays responsive throughout.
// Where the window's events must run in the middle of a step (the port's first reads before
// the probe), the step ends there and goes on at the next tick: no event loop is entered
// from inside the detector, so none of its handlers can run inside another.
class cAutoComm : public QObject {
    Q_OBJECT

public:
    static constexpr int LastPort = 16;
    // The module's rates but 43000, which no port here can run.
    static constexpr std::array<int, RegisterMap::ModuleBaudRates.size() - 1> BaudList = [] {
        std::array<int, RegisterMap::ModuleBaudRates.size() - 1> rates{};
        std::size_t next = 0;
        for (std::size_t i = 0; i < RegisterMap::ModuleBaudRates.size(); ++i)
            if (i != RegisterMap::UnusableBaudPosition)
                rates[next++] = static_cast<int>(ModuleLine::Rates[i]);
        return rates;
    }();

    explicit cAutoComm(QObject* parent = nullptr);

    // Closes the port, takes the timer (stopped, 300 ms) and keeps a copy of the probe.
    void InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Module1::Bytes& arrSendBuff);
    // The first step comes one timer interval later.
    void StartAutoDetect();

    int ComPort() const { return m_ComPort; }
    int Baudrate() const;

    void GetCRC(const Module1::Bytes& Data, int Nums, std::uint8_t& crcL, std::uint8_t& crcH) const;
    bool CheckCRC(const Module1::Bytes& Data, int Nums) const;
    std::string GetHEXString(const Module1::Bytes& bytes) const;
    std::optional<Module1::Bytes> GetByteArrForHexString(std::string_view text, std::string_view Delimiter = " ") const;

signals:
    // A reply arrived; a listener sets isContinue to have the search go on.
    void RecvData(const Module1::Bytes& outData, bool& isContinue);
    void StartDetect(int CurCommPort, int CurBaudrate);
    void EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void AllOK();

private:
    // What the next tick does.
    enum State {
        Idle = 0,
        NextStep = 1,       // open the next port at the next rate
        AwaitingReply = 2,  // probe sent
        ReplyReceived = 3,  // the line fell silent after an answer
        LineSettling = 4,   // port open, probe not yet sent
    };

    void oTimer_Timer();
    void oComm_OnComm();

    void TakeNextStep();
    void SendProbe();
    void GiveUpTry();
    void TakeReply();
    void ContinueSoon();
    void Finish();
    void StartTimer(int intervalMs);

    QPointer<cComm> oComm;
    QPointer<QTimer> oTimer;
    State m_DetectState = Idle;
    int m_ComPort = 0;
    int BaudIndex = -1;
    Module1::Bytes ProbeFrame;
    Module1::Bytes RecvBytes;
    bool ContinueFlag = false;
};
