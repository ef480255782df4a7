#include "detect/cAutoComm.h"
#include "serial/AppSettings.h"
#include "serial/Global.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"
#include "tests/support/FakePortLibrary.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempSettings.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <tuple>

namespace {

const Module1::Bytes Probe = Module1::AppendCrc({0x00, 0x03, 0x00, 0x00, 0x00, 0x05});

// COM1 holds a backlog of several reads' worth of noise whenever it is opened, and answers
// each probe with a right reply.
class BackloggedLine : public FakePortLibrary {
public:
    static constexpr int BacklogChunks = 6;

    int sio_ioctl(int port, int baudCode, int mode) override
    {
        pendingReads.assign(BacklogChunks, std::vector<char>(cComm::ReadChunkSize, '\x55'));
        return FakePortLibrary::sio_ioctl(port, baudCode, mode);
    }
    int sio_write(int port, const char* buf, int len) override
    {
        const Module1::Bytes reply = Module1::AppendCrc({0x00, 0x03, 0x02, 0x12, 0x34});
        pendingReads.emplace_back(reply.begin(), reply.end());
        return FakePortLibrary::sio_write(port, buf, len);
    }
};

// COM1's driver refuses every rate below 9600 when it is set, and a module answers at 9600.
class RatesRefusedBelow9600 : public FakePortLibrary {
public:
    int sio_ioctl(int port, int baudCode, int mode) override
    {
        lineRate = Global::CodeToBaud(baudCode);
        return lineRate < 9600 ? SIO_BADPARM : FakePortLibrary::sio_ioctl(port, baudCode, mode);
    }
    int sio_write(int port, const char* buf, int len) override
    {
        if (lineRate == 9600) {
            const Module1::Bytes reply = Module1::AppendCrc({0x00, 0x03, 0x02, 0x12, 0x34});
            pendingReads.emplace_back(reply.begin(), reply.end());
        }
        return FakePortLibrary::sio_write(port, buf, len);
    }

private:
    int lineRate = 0;
};

}  // namespace

// The detector on its own, with a listener that asks it to go on after every reply.
class cAutoCommTest : public QObject {
    Q_OBJECT

    TempSettings settings;

private slots:
    void aBacklogBeforeTheProbeIsDroppedWholeAndTheReplyFound()
    {
        BackloggedLine line;
        QTimer pollTimer;
        QTimer responseTimer;
        cComm comm(line);
        comm.InitObject(&pollTimer);
        cAutoComm detector;
        detector.InitComm(&comm, &responseTimer, Probe);
        Module1::Bytes received;
        connect(&detector, &cAutoComm::RecvData, this,
                [&](const Module1::Bytes& data, bool&) { received = data; });
        QSignalSpy allOk(&detector, &cAutoComm::AllOK);

        detector.StartAutoDetect();
        QVERIFY(allOk.wait(10000));

        QCOMPARE(received, Module1::AppendCrc({0x00, 0x03, 0x02, 0x12, 0x34}));
        QCOMPARE(detector.ComPort(), 1);
        QCOMPARE(detector.Baudrate(), 300);
    }

    void aRateTheDriverRefusesEndsOnlyThatRatesTry()
    {
        RatesRefusedBelow9600 line;
        QTimer pollTimer;
        QTimer responseTimer;
        cComm comm(line);
        comm.InitObject(&pollTimer);
        cAutoComm detector;
        detector.InitComm(&comm, &responseTimer, Probe);
        std::vector<std::tuple<int, int, bool>> tries;
        connect(&detector, &cAutoComm::EndDetect, this,
                [&](int port, int rate, bool ok) { tries.emplace_back(port, rate, ok); });
        QSignalSpy allOk(&detector, &cAutoComm::AllOK);

        detector.StartAutoDetect();
        QVERIFY(allOk.wait(10000));

        QCOMPARE(tries, (std::vector<std::tuple<int, int, bool>>{
                            {1, 300, false}, {1, 600, false}, {1, 1200, false}, {1, 2400, false}, {1, 4800, false},
                            {1, 9600, true}}));
    }

    void goingOnAfterAFindNoOtherRateOrPortAnswers()
    {
        SimProcess sim({"--baud", "2400", "--address", "1", "--quiet"});
        AppSettings().remove(QStringLiteral("Ports"));
        AppSettings().setValue(QStringLiteral("Ports/COM1"), QString::fromStdString(sim.DevicePath()));
        QtPortLibrary library([](int port) { return PortMap::ConfiguredPorts().value(port); });
        QTimer pollTimer;
        QTimer responseTimer;
        cComm comm(library);
        comm.InitObject(&pollTimer);
        cAutoComm detector;
        detector.InitComm(&comm, &responseTimer, Probe);

        using Try = std::tuple<int, int, bool>;
        std::vector<Try> tries;
        QStringList events;
        connect(&detector, &cAutoComm::StartDetect, this, [&](int, int) { events << "StartDetect"; });
        connect(&detector, &cAutoComm::RecvData, this, [&](const Module1::Bytes& data, bool& isContinue) {
            events << "RecvData";
            QVERIFY(detector.CheckCRC(data, static_cast<int>(data.size())));
            QCOMPARE(data.size(), std::size_t{15});
            isContinue = true;
        });
        connect(&detector, &cAutoComm::EndDetect, this, [&](int port, int rate, bool ok) {
            events << "EndDetect";
            tries.emplace_back(port, rate, ok);
        });
        QSignalSpy allOk(&detector, &cAutoComm::AllOK);

        detector.StartAutoDetect();
        QVERIFY(allOk.wait(60000));

        std::vector<Try> answered;
        std::copy_if(tries.begin(), tries.end(), std::back_inserter(answered), [](const Try& t) { return std::get<2>(t); });
        QCOMPARE(answered, (std::vector<Try>{{1, 2400, true}}));
        // Every rate of COM1, then one rate of each port that does not open.
        QCOMPARE(tries.size(), cAutoComm::BaudList.size() + 15);
        QCOMPARE(events.count("StartDetect"), static_cast<qsizetype>(tries.size()));
        const auto reply = events.indexOf("RecvData");
        QCOMPARE(events.mid(reply - 1, 3), (QStringList{"StartDetect", "RecvData", "EndDetect"}));
        QVERIFY(!comm.PortOpen());
        QCOMPARE(sim.Stop(SIGTERM), 0);
    }
};

QTEST_MAIN(cAutoCommTest)
#include "cAutoCommTest.moc"
