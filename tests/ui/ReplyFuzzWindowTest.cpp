// Random frames of random length, with and without a right CRC, through the real window's
// HandleResponse for every kind: nothing crashes, only a frame is logged, a refusal is named,
// and no control changes for a frame too short for its kind.

#include "tests/support/FuzzReplies.h"
#include "tests/support/TempSettings.h"
#include "tests/ui/FakeLineWindow.h"

namespace {

constexpr std::uint32_t Seed = 1213;
constexpr int Frames = 3000;

const QStringList Controls{"CH1",          "CH2",          "CH3",          "CH4",            "CH5",
                           "CH6",          "CH7",          "CH8",          "NtcTemp",        "just1",
                           "Conversion_H", "Conversion_L", "fhGPRSaddr",   "random_ID",      "CH_data16Bit",
                           "CH_data16BitX2", "CH_data16BitNV", "MAV",      "bt",             "usart_stop",
                           "usart_PS",     "CV_EN",        "Sensor_EN",    "Array_type",     "Analog_type1"};

}  // namespace

class ReplyFuzzWindowTest : public QObject {
    Q_OBJECT

    TempSettings settings;

    static QStringList Snapshot(const FakeLineWindow& w)
    {
        QStringList shown;
        for (const QString& name : Controls)
            shown << w.Shown(name);
        return shown;
    }

private slots:
    void randomRepliesThroughHandleResponse()
    {
        FakeLineWindow w;
        FuzzReplies replies(Seed);
        const std::vector<int> kinds = FuzzKinds::All();
        QPushButton* clear = w.Find<QPushButton>("Command23");
        int logged = 0;
        int named = 0;
        int shown = 0;

        for (int n = 0; n < Frames; ++n) {
            const int kind = kinds[replies.Below(kinds.size())];
            const Module1::Bytes frame = replies.Next();
            const QString hex = QString::fromStdString(Module1::BytesToHexText(frame));
            w.window->PendingRequest = kind;
            w.List("Analog_type1")->setCurrentIndex(replies.AnalogPosition() % 6);
            clear->click();
            const QStringList before = Snapshot(w);
            const float lastValue = w.window->LastValue;
            const std::size_t messages = w.messages.size();

            QVERIFY2(w.Receive(frame), qPrintable(hex));

            const bool isFrame = frame.size() >= 2 && Module1::CheckFrameCrc(frame, static_cast<int>(frame.size()));
            const bool refused = isFrame && FuzzKinds::IsRefusal(frame);
            QString expectedLog = " ";
            if (isFrame)
                expectedLog += "接收: \n" + hex + "\n";
            if (refused)
                expectedLog += "异常响应: ";
            QVERIFY2(w.Monitor().startsWith(expectedLog), qPrintable(QString::number(kind) + ": " + hex));
            logged += isFrame;
            named += refused;

            if (!isFrame || refused || !FuzzKinds::Holds(kind, frame.size())) {
                QVERIFY2(Snapshot(w) == before, qPrintable(QString::number(kind) + ": " + hex));
                QCOMPARE(w.window->LastValue, lastValue);
                QCOMPARE(w.messages.size(), messages);
            } else {
                shown += Snapshot(w) != before;
            }
        }
        // The run reached the window's roads: frames logged, refusals named, values shown.
        QVERIFY(logged > Frames / 4);
        QVERIFY(named > 0);
        QVERIFY(shown > 0);
        QVERIFY(!w.messages.empty());
    }
};

QTEST_MAIN(ReplyFuzzWindowTest)
#include "ReplyFuzzWindowTest.moc"
