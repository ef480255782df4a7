#include "serial/Global.h"
#include "serial/cComm.h"
#include "tests/support/FakePortLibrary.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(Module1::Bytes)

namespace {

std::vector<char> Chunk(std::initializer_list<int> bytes)
{
    std::vector<char> chunk;
    for (int b : bytes)
        chunk.push_back(static_cast<char>(b));
    return chunk;
}

}  // namespace

class cCommTest : public QObject {
    Q_OBJECT

    FakePortLibrary* lib = nullptr;
    cComm* comm = nullptr;
    QTimer* timer = nullptr;
    std::uint32_t now = 0;

    // Moves the clock and runs one tick of the poll timer.
    void TickAt(std::uint32_t tick)
    {
        now = tick;
        comm->PollTick();
    }

private slots:
    void init()
    {
        qRegisterMetaType<Module1::Bytes>();
        now = 1000;
        lib = new FakePortLibrary;
        comm = new cComm(*lib, [this] { return now; });
        timer = new QTimer;
        comm->InitObject(timer);
    }

    void cleanup()
    {
        delete comm;
        delete timer;
        delete lib;
    }

    void initObjectTakesTheTimerStoppedAt50ms()
    {
        QTimer other;
        other.start(10);
        comm->InitObject(&other);
        QVERIFY(!other.isActive());
        QCOMPARE(other.interval(), 50);
        // Its ticks reach the poll from now on.
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QVERIFY(other.isActive());
        lib->pendingReads.push_back(Chunk({0x42}));
        QTRY_COMPARE_WITH_TIMEOUT(comm->DataLen(), 1, 5000);
    }

    void oneOnCommPerBurstAfterTheLastPiece()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy spy(comm, &cComm::OnComm);

        lib->pendingReads.push_back(Chunk({0x01, 0x03, 0x02}));
        TickAt(1000);
        TickAt(1050);
        lib->pendingReads.push_back(Chunk({0x00, 0xFA, 0x38, 0x07}));
        TickAt(1060);  // second piece 60 ms after the first
        TickAt(1110);
        TickAt(1160);  // exactly 100 ms of silence is not yet more than 100
        QCOMPARE(spy.count(), 0);
        TickAt(1161);
        QCOMPARE(spy.count(), 1);
        TickAt(1300);
        TickAt(5000);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(comm->DataLen(), 7);
        QCOMPARE(comm->GetData(), (Module1::Bytes{0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07}));
    }

    void noOnCommWithoutAReceivedByte()
    {
        QSignalSpy spy(comm, &cComm::OnComm);
        TickAt(1000);
        TickAt(900000);
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        TickAt(1900000);
        QCOMPARE(spy.count(), 0);
    }

    void silenceIsMeasuredAcrossTheTickCounterWrap()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy spy(comm, &cComm::OnComm);
        lib->pendingReads.push_back(Chunk({0x55}));
        TickAt(0xFFFFFFF0u);
        TickAt(0x00000050u);  // 96 ms later
        QCOMPARE(spy.count(), 0);
        TickAt(0x00000060u);  // 112 ms later
        QCOMPARE(spy.count(), 1);
    }

    void aBurstCutByCloseIsStillReported()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy spy(comm, &cComm::OnComm);
        lib->pendingReads.push_back(Chunk({0x01, 0x02}));
        TickAt(1000);
        comm->CloseComm();
        TickAt(1200);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(comm->DataLen(), 2);
    }

    void getDataEmptiesTheBufferAndAnEmptyBufferGivesOneByte()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        lib->pendingReads.push_back(Chunk({0x11, 0x22}));
        TickAt(1000);
        QCOMPARE(comm->GetData(), (Module1::Bytes{0x11, 0x22}));
        QCOMPARE(comm->DataLen(), 0);
        const auto second = comm->GetData();
        QCOMPARE(second.size(), std::size_t{1});
        QCOMPARE(comm->DataLen(), 0);
    }

    void bytesBeyondTheReceiveBufferAreDropped()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        std::vector<char> all;
        for (int i = 0; i < 21; ++i) {
            std::vector<char> chunk(cComm::ReadChunkSize);
            for (std::size_t k = 0; k < chunk.size(); ++k)
                chunk[k] = static_cast<char>((i * 7 + k) & 0xFF);
            all.insert(all.end(), chunk.begin(), chunk.end());
            lib->pendingReads.push_back(std::move(chunk));
            TickAt(1000 + i);
        }
        QCOMPARE(comm->DataLen(), cComm::RecvBufferSize);
        const auto data = comm->GetData();
        QCOMPARE(data.size(), std::size_t(cComm::RecvBufferSize));
        QVERIFY(std::equal(data.begin(), data.end(), reinterpret_cast<const std::uint8_t*>(all.data())));
    }

    void openCommStatus_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("ioctlResult");
        QTest::addColumn<int>("dtrResult");
        QTest::addColumn<int>("status");
        QTest::newRow("opened") << 1 << 9600 << SIO_OK << SIO_OK << 0;
        QTest::newRow("device cannot be opened") << 7 << 9600 << SIO_OK << SIO_OK << 1;
        QTest::newRow("line settings refused") << 1 << 9600 << SIO_BADPARM << SIO_OK << 4;
        QTest::newRow("DTR refused") << 1 << 9600 << SIO_OK << SIO_FAIL << 4;
        QTest::newRow("43000 not in the table") << 1 << 43000 << SIO_OK << SIO_OK << 3;
        QTest::newRow("56000 not in the table") << 1 << 56000 << SIO_OK << SIO_OK << 3;
    }

    void openCommStatus()
    {
        QFETCH(int, port);
        QFETCH(int, baud);
        QFETCH(int, ioctlResult);
        QFETCH(int, dtrResult);
        QFETCH(int, status);
        lib->ioctlResult = ioctlResult;
        lib->dtrResult = dtrResult;

        QCOMPARE(comm->OpenComm(port, baud, 0, 0), status);
        QCOMPARE(comm->PortOpen(), status == 0);
        QCOMPARE(timer->isActive(), status == 0);
        const auto closes = lib->CallsNamed("close");
        QCOMPARE(closes.size(), std::size_t(status == 1 || status == 4 ? 1 : 0));
        if (status == 3)
            QVERIFY(lib->CallsNamed("open").empty());
    }

    void openCommOnAnOpenPortChangesNothing()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        lib->calls.clear();
        QCOMPARE(comm->OpenComm(3, 300, 1, 2), 2);
        QVERIFY(lib->calls.empty());
        comm->CloseComm();
        QCOMPARE(lib->CallsNamed("close").at(0).port, 1);
    }

    void anUnknownRateStillTakesThePortNumber()
    {
        QCOMPARE(comm->OpenComm(5, 43000, 0, 0), 3);
        comm->CloseComm();
        QCOMPARE(lib->CallsNamed("close").at(0).port, 5);
    }

    void modeWord_data()
    {
        QTest::addColumn<int>("stopBit");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("mode");
        QTest::newRow("8N1") << 0 << 0 << 3;
        QTest::newRow("8O1") << 0 << 1 << 11;
        QTest::newRow("8E2") << 1 << 2 << 31;
        QTest::newRow("8N2") << 1 << 0 << 7;
    }

    void modeWord()
    {
        QFETCH(int, stopBit);
        QFETCH(int, parity);
        QFETCH(int, mode);
        QCOMPARE(comm->OpenComm(1, 19200, stopBit, parity), 0);
        const auto ioctl = lib->CallsNamed("ioctl").at(0);
        QCOMPARE(ioctl.a, Global::BaudToCode(19200));
        QCOMPARE(ioctl.b, long(mode));
        QCOMPARE(lib->CallsNamed("flowctrl").at(0).a, 0L);
        QCOMPARE(lib->CallsNamed("DTR").at(0).a, 1L);
        QCOMPARE(lib->CallsNamed("RTS").at(0).a, 1L);
    }

    void aStopBitOrParityOutsideTheListsKeepsTheEarlierOne()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 1, 2), 0);
        comm->CloseComm();
        QCOMPARE(comm->OpenComm(1, 9600, 5, -1), 0);
        QCOMPARE(lib->CallsNamed("ioctl").at(1).b, 31L);
    }

    void writeTimeoutIsWidenedForTheFrameAndRestored_data()
    {
        QTest::addColumn<long>("baud");
        QTest::addColumn<long>("frameTimeout");
        QTest::newRow("9600") << 9600L << 512L;
        QTest::newRow("300") << 300L << 1707L;
    }

    void writeTimeoutIsWidenedForTheFrameAndRestored()
    {
        QFETCH(long, baud);
        QFETCH(long, frameTimeout);
        lib->baud = baud;
        QCOMPARE(comm->OpenComm(1, static_cast<int>(baud), 0, 0), 0);
        QCOMPARE(lib->writeTimeout, 100UL);

        QSignalSpy sent(comm, &cComm::OnSend);
        const Module1::Bytes frame{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};
        comm->SendData(frame);
        QCOMPARE(lib->writeTimeoutDuringWrite.at(0), static_cast<unsigned long>(frameTimeout));
        QCOMPARE(lib->writeTimeout, 100UL);
        QCOMPARE(lib->written, std::vector<char>(frame.begin(), frame.end()));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<Module1::Bytes>(), frame);
    }

    void portListHoldsThePortsThatOpen()
    {
        lib->openablePorts = {1, 3, 12};
        std::vector<int> list;
        QCOMPARE(comm->GetComPortList(list), 3);
        QCOMPARE(list.size(), std::size_t{100});
        QCOMPARE(std::vector<int>(list.begin(), list.begin() + 4), (std::vector<int>{1, 3, 12, 0}));
        QCOMPARE(lib->CallsNamed("close").size(), std::size_t{100});

        lib->openablePorts.clear();
        QCOMPARE(comm->GetComPortList(list), 0);
        QVERIFY(std::all_of(list.begin(), list.end(), [](int p) { return p == 0; }));
    }

    void aLostDeviceClosesThePortOnce()
    {
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy lost(comm, &cComm::PortLost);
        lib->readResult = SIO_PORTLOST;
        TickAt(1000);
        TickAt(1050);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!comm->PortOpen());
    }
};

QTEST_GUILESS_MAIN(cCommTest)
#include "cCommTest.moc"
