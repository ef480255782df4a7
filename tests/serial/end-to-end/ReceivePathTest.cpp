#include "serial/AppSettings.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"
#include "serial/cComm.h"
#include "tests/support/Pty.h"
#include "tests/support/TempSettings.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QByteArray ReplyCh1 = QByteArray::fromHex("01030200FA3807");
constexpr qint64 Burst = 300000;

// Counts the read notifications the event loop delivers: a hung-up descriptor that nobody
// closes keeps them coming as fast as the loop turns.
class ReadNotificationCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::SockAct)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// cComm on the real serial library, with a pseudo-terminal playing a device that babbles
// faster than the tool reads, or vanishes in the middle of it.
class ReceivePathTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<Pty> line;
    std::unique_ptr<QtPortLibrary> lib;
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<cComm> comm;
    std::size_t mostBuffered = 0;

    // A device that never waits: writes as fast as the line takes bytes, the tool running in
    // between. False if the line stopped taking them.
    bool Flood(qint64 total)
    {
        const QByteArray chunk(16384, '\x55');
        const QDeadlineTimer limit(60000);
        qint64 sent = 0;
        while (sent < total && !limit.hasExpired()) {
            sent += line->TryWrite(chunk.constData(), qMin<qint64>(chunk.size(), total - sent));
            QCoreApplication::processEvents();
            mostBuffered = std::max(mostBuffered, lib->BufferedBytes(1));
        }
        return sent == total;
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        line = std::make_unique<Pty>();
        QVERIFY(line->IsValid());
        AppSettings().setValue("Ports/COM1", line->SlavePath());
        lib = std::make_unique<QtPortLibrary>(PortMap::Resolver());
        timer = std::make_unique<QTimer>();
        comm = std::make_unique<cComm>(*lib);
        comm->InitObject(timer.get());
        mostBuffered = 0;
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
    }

    void cleanup()
    {
        comm.reset();
        timer.reset();
        lib.reset();
        line.reset();
        AppSettings().remove("Ports");
    }

    void aFrameAfterABurstIsHeardWithinOneCycleOfTheSilence()
    {
        QSignalSpy silences(comm.get(), &cComm::OnComm);
        QVERIFY(Flood(Burst));
        QVERIFY2(mostBuffered <= 2 * ReceiveQueue::Capacity, QByteArray::number(qulonglong(mostBuffered)));

        // What is left of the burst is read and its silence reported within a few polls.
        QVERIFY(silences.wait(5000));
        QVERIFY(comm->DataLen() <= cComm::RecvBufferSize);
        comm->GetData();

        silences.clear();
        QSignalSpy ticks(timer.get(), &QTimer::timeout);
        line->Write(ReplyCh1);
        QVERIFY(silences.wait(5000));
        // The poll that reads it, the silence rule's more than 100 ms, and a tick to spare.
        QVERIFY2(ticks.count() <= 6, QByteArray::number(ticks.count()));
        const Module1::Bytes data = comm->GetData();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())), ReplyCh1);
    }

    void aHangUpBehindABacklogIsReportedOnTheNextPollAndReadingStops()
    {
        // The polls are driven by hand, so the backlog stays as big as the library lets it be.
        timer->stop();
        QVERIFY(Flood(64 * 1024));
        QTRY_VERIFY_WITH_TIMEOUT(lib->BufferedBytes(1) >= ReceiveQueue::Capacity, 5000);

        QSignalSpy lost(comm.get(), &cComm::PortLost);
        line->HangUp();
        comm->PollTick();
        QCOMPARE(lost.count(), 1);
        QVERIFY(!comm->PortOpen());

        ReadNotificationCounter reads;
        QCoreApplication::instance()->installEventFilter(&reads);
        QTest::qWait(300);
        comm->PollTick();
        QCoreApplication::instance()->removeEventFilter(&reads);
        QCOMPARE(reads.count, 0);
        QCOMPARE(lost.count(), 1);
    }
};

QTEST_GUILESS_MAIN(ReceivePathTest)
#include "ReceivePathTest.moc"
