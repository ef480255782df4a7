// Clicks every read and set button of the real window against a pseudo-terminal that
// records what arrives: the frame on the line, the kind awaited, and which boxes were
// emptied; then every refusal: its prompt, and nothing on the line.

#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"
#include "ui/WindowBindings.h"

#include <QLabel>
#include <QLineEdit>

#include <set>

namespace {

// Every box a button may empty, each holding a mark before the click, so that an emptied
// box and one left alone are told apart.
const QStringList TextBoxes{"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "fhGPRSaddr", "random_ID",
                            "just1", "Conversion_H", "Conversion_L", "CH_data16Bit", "CH_data16BitX2",
                            "CH_data16BitNV", "NtcTemp"};
const QStringList Lists{"bt", "usart_stop", "usart_PS", "Analog_type1", "Array_type", "CV_EN", "Sensor_EN"};
const QString TextMark = "7";
constexpr int ListMark = 1;
const QString CaptionMark = "m";
constexpr int KindMark = 99;

// A list's state as position and shown text: clearing must leave no text either.
QString ListState(int position, const QString& text)
{
    return QString("%1:%2").arg(position).arg(text);
}

struct ButtonCase {
    const char* button;
    const char* station;
    int channel;
    QStringList setup;  // "control=value": a list's position, a box's text
    const char* frame;
    int kind;
    QStringList cleared;  // "control=state" for every box the click empties
};

const QString NoSelection = ListState(-1, "");

// clang-format off
const std::vector<ButtonCase> ButtonCases = {
    {"Command8",  "1",   -1, {}, "01 03 00 28 00 01 04 02", 2,  {"CH1= "}},
    {"Command9",  "1",   -1, {}, "01 03 00 29 00 01 55 C2", 3,  {"CH2= "}},
    {"Command10", "1",   -1, {}, "01 03 00 2A 00 01 A5 C2", 4,  {"CH3= "}},
    {"Command11", "1",   -1, {}, "01 03 00 2B 00 01 F4 02", 5,  {"CH4= "}},
    {"Command31", "1",   -1, {}, "01 03 00 2C 00 01 45 C3", 11, {"CH5= "}},
    {"Command30", "1",   -1, {}, "01 03 00 2D 00 01 14 03", 12, {"CH6= "}},
    {"Command29", "255", -1, {}, "FF 03 00 2E 00 01 F1 DD", 13, {"CH7= "}},
    {"Command28", "0",   -1, {}, "00 03 00 2F 00 01 B4 12", 14, {"CH8= "}},
    {"Command12", "1",   -1, {}, "01 03 00 28 00 08 C4 04", 6,  {"CH1= ", "CH2= ", "CH3= ", "CH4= ", "CH5= ", "CH6= ", "CH7= ", "CH8= "}},
    {"Command25", "1",   -1, {}, "01 03 00 20 00 01 85 C0", 8,  {}},
    {"Command20", "1",   -1, {}, "01 03 00 1E 00 01 E4 0C", 9,  {"fhGPRSaddr= "}},
    {"Command7",  "1",   -1, {}, "01 03 00 1F 00 01 B5 CC", 10, {"bt=" + NoSelection}},
    {"Command58", "1",   -1, {}, "01 03 00 21 00 01 D4 00", 15, {"random_ID= "}},
    {"Command27", "1",   -1, {}, "01 03 00 DC 00 01 45 F0", 20, {}},
    {"Command65", "1",   -1, {}, "01 03 00 22 00 01 24 00", 50, {"usart_stop=" + NoSelection}},
    {"Command57", "1",   -1, {}, "01 03 00 23 00 01 75 C0", 51, {"usart_PS=" + NoSelection}},

    {"Command40", "1",   7,  {}, "01 03 00 CF 00 01 B4 35", 21, {"Analog_type1=" + NoSelection}},
    {"Command2",  "1",   7,  {}, "01 03 01 83 00 01 74 1E", 31, {"just1="}},
    {"Command51", "1",   7,  {}, "01 03 00 43 00 01 75 DE", 54, {"Conversion_H= "}},
    {"Command49", "1",   7,  {}, "01 03 00 57 00 01 35 DA", 55, {"Conversion_L= "}},
    {"Command43", "1",   7,  {}, "01 03 02 5F 00 01 B5 A0", 56, {"CV_EN=" + NoSelection}},
    {"Command44", "1",   2,  {}, "01 03 02 5A 00 01 A5 A1", 57, {}},
    {"Command47", "1",   3,  {}, "01 03 00 03 00 01 74 0A", 60, {"CH_data16Bit= ", "MAV=---"}},
    {"Command46", "1",   0,  {}, "01 04 00 00 00 01 31 CA", 61, {"CH_data16BitX2= ", "MAV=---"}},
    {"Command52", "1",   7,  {}, "01 03 01 97 00 01 34 1A", 62, {"CH_data16BitNV= ", "MAV=---"}},

    {"Command59", "1",   -1, {},                    "01 06 00 25 55 AA 27 2E", 0, {}},
    {"Command13", "1",   -1, {},                    "01 06 01 09 A5 5A A3 5F", 7, {}},
    {"Command6",  "1",   -1, {"bt=11"},             "01 06 00 1F 00 0B F9 CB", 0, {}},
    {"Command64", "1",   -1, {"usart_stop=2"},      "01 06 00 22 00 02 A8 01", 0, {}},
    {"Command60", "1",   -1, {"usart_PS=2"},        "01 06 00 23 00 02 F9 C1", 0, {}},
    {"Command21", "1",   -1, {"fhGPRSaddr=300"},    "01 06 00 1E 01 2C E9 81", 0, {}},
    {"Command41", "1",   2,  {"Analog_type1=2"},    "01 06 00 CA 00 2D 69 E9", 0, {}},
    {"Command26", "1",   5,  {"Array_type=9"},      "01 06 00 DC 00 17 08 3E", 0, {}},
    {"Command42", "1",   7,  {"CV_EN=1"},           "01 06 02 5F 00 01 79 A0", 0, {}},
    {"Command45", "1",   1,  {"Sensor_EN=0"},       "01 06 02 59 00 00 58 61", 0, {}},
    {"Command50", "1",   0,  {"Conversion_H=12.5"}, "01 06 00 3C 00 7D 89 E7", 0, {}},
    {"Command48", "1",   7,  {"Conversion_L=-3"},   "01 06 00 57 FF E2 F9 A3", 0, {}},
    {"Command3",  "1",   4,  {"just1=-1.5"},        "01 06 01 80 FF F1 09 AA", 0, {}},
};
// clang-format on

QMap<QString, QString> Assignments(const QStringList& pairs)
{
    QMap<QString, QString> map;
    for (const QString& pair : pairs)
        map.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return map;
}

}  // namespace

class CommandButtonsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<WindowHarness> h;
    Pty* line = nullptr;

    // Marks every box, then sets the station, the channel and what the row names.
    void Prepare(const QString& station, int channel, const QStringList& setup)
    {
        for (const QString& box : TextBoxes)
            h->Find<QLineEdit>(box.toLatin1())->setText(TextMark);
        for (const QString& list : Lists)
            h->List(list.toLatin1())->setCurrentIndex(ListMark);
        h->Find<QLabel>("MAV")->setText(CaptionMark);
        h->Find<QLineEdit>("Slaveaddr")->setText(station);
        h->List("CHx")->setCurrentIndex(channel);
        const auto values = Assignments(setup);
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (Lists.contains(it.key()))
                h->List(it.key().toLatin1())->setCurrentIndex(it.value().toInt());
            else
                h->Find<QLineEdit>(it.key().toLatin1())->setText(it.value());
        }
        h->window->PendingRequest = KindMark;
    }

    QMap<QString, QString> States() const
    {
        QMap<QString, QString> states;
        for (const QString& box : TextBoxes)
            states.insert(box, h->Find<QLineEdit>(box.toLatin1())->text());
        for (const QString& name : Lists) {
            const QComboBox* list = h->List(name.toLatin1());
            states.insert(name, ListState(list->currentIndex(), list->currentText()));
        }
        states.insert("MAV", h->Find<QLabel>("MAV")->text());
        return states;
    }

    // What the boxes held before the click, with the cleared ones as the row says.
    static QMap<QString, QString> Expected(QMap<QString, QString> before, const QStringList& cleared)
    {
        const auto changes = Assignments(cleared);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            before.insert(it.key(), it.value());
        return before;
    }

    void AddCommonColumns()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("station");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("setup");
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        WindowHarness::ClearSettings();
        h = std::make_unique<WindowHarness>();
        line = &h->MapPort(1);
        h->Create();
        h->Open("COM1", "9600");
        QVERIFY(!h->Button("cmdOpenPort")->isEnabled());
    }

    void cleanup() { h.reset(); }

    void everyButtonOfTheRequestTableIsClickedBelow()
    {
        std::set<QString> tested;
        for (const ButtonCase& c : ButtonCases)
            tested.insert(c.button);
        std::set<QString> table;
        for (const WindowBindings::Button& binding : WindowBindings::Buttons())
            table.insert(QString::fromUtf8(binding.button.data(), static_cast<qsizetype>(binding.button.size())));
        QCOMPARE(tested, table);
    }

    void buttonSendsItsRequest_data()
    {
        AddCommonColumns();
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("cleared");
        for (const ButtonCase& c : ButtonCases)
            QTest::newRow(c.button) << QString(c.button) << QString(c.station) << c.channel << c.setup
                                    << QByteArray::fromHex(c.frame) << c.kind << c.cleared;
    }

    void buttonSendsItsRequest()
    {
        QFETCH(QString, button);
        QFETCH(QString, station);
        QFETCH(int, channel);
        QFETCH(QStringList, setup);
        QFETCH(QByteArray, frame);
        QFETCH(int, kind);
        QFETCH(QStringList, cleared);

        Prepare(station, channel, setup);
        const auto before = States();
        h->Button(button.toLatin1())->click();

        QByteArray received = line->Read(frame.size(), 5000);
        received += line->ReadFor(100);
        QCOMPARE(received.toHex(' ').toUpper(), frame.toHex(' ').toUpper());
        QCOMPARE(h->window->PendingRequest, kind);
        QCOMPARE(States(), Expected(before, cleared));
        QVERIFY(h->messages.empty());
    }

    void refusalShowsItsPromptAndSendsNothing_data()
    {
        AddCommonColumns();
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("cleared");

        const QString chooseChannel = "请先选择通道";
        const QString chooseFirst = "请先选择\r\n";
        const QString station = "站地址应为 0~255";
        // clang-format off
        QTest::newRow("channel read, no channel")     << "Command40" << "1" << -1 << QStringList{} << chooseChannel << QStringList{};
        QTest::newRow("calibration read, no channel") << "Command2"  << "1" << -1 << QStringList{} << chooseChannel << QStringList{"just1= "};
        QTest::newRow("AD read, no channel")          << "Command52" << "1" << -1 << QStringList{} << chooseChannel << QStringList{"CH_data16BitNV= ", "MAV=---"};
        QTest::newRow("type write, no channel")       << "Command41" << "1" << -1 << QStringList{"Analog_type1=2"} << chooseChannel << QStringList{};
        QTest::newRow("type write, no entry")         << "Command41" << "1" << 2  << QStringList{"Analog_type1=-1"} << chooseFirst << QStringList{};
        QTest::newRow("sensor type, no entry")        << "Command26" << "1" << 2  << QStringList{"Array_type=-1"} << chooseFirst << QStringList{};
        QTest::newRow("rate, no entry")               << "Command6"  << "1" << -1 << QStringList{"bt=-1"} << chooseFirst << QStringList{};
        QTest::newRow("stop bits, no entry")          << "Command64" << "1" << -1 << QStringList{"usart_stop=-1"} << chooseFirst << QStringList{};
        QTest::newRow("parity, no entry")             << "Command60" << "1" << -1 << QStringList{"usart_PS=-1"} << chooseFirst << QStringList{};
        QTest::newRow("enable, no channel")           << "Command42" << "1" << -1 << QStringList{"CV_EN=1"} << chooseChannel << QStringList{};
        QTest::newRow("enable, no entry")             << "Command42" << "1" << 0  << QStringList{"CV_EN=-1"} << chooseFirst << QStringList{};
        QTest::newRow("sensor enable, no entry")      << "Command45" << "1" << 0  << QStringList{"Sensor_EN=-1"} << chooseFirst << QStringList{};
        QTest::newRow("upper limit, no channel")      << "Command50" << "1" << -1 << QStringList{"Conversion_H=5"} << chooseChannel << QStringList{};
        QTest::newRow("upper limit, no number")       << "Command50" << "1" << 0  << QStringList{"Conversion_H=abc"} << "物理量上限应为 -3276.8~3276.7" << QStringList{};
        QTest::newRow("upper limit, too high")        << "Command50" << "1" << 0  << QStringList{"Conversion_H=3276.8"} << "物理量上限应为 -3276.8~3276.7" << QStringList{};
        QTest::newRow("lower limit, exponent")        << "Command48" << "1" << 0  << QStringList{"Conversion_L=1e3"} << "物理量下限应为 -3276.8~3276.7" << QStringList{};
        QTest::newRow("calibration, too low")         << "Command3"  << "1" << 0  << QStringList{"just1=-3276.9"} << "满量程校准值应为 -3276.8~3276.7" << QStringList{};
        QTest::newRow("new station, too high")        << "Command21" << "1" << -1 << QStringList{"fhGPRSaddr=65536"} << "站地址设置值应为 0~65535" << QStringList{};
        QTest::newRow("new station, blank")           << "Command21" << "1" << -1 << QStringList{"fhGPRSaddr= "} << "站地址设置值应为 0~65535" << QStringList{};
        QTest::newRow("station 256")                  << "Command8"  << "256" << -1 << QStringList{} << station << QStringList{"CH1= "};
        QTest::newRow("station -1")                   << "Command59" << "-1" << -1 << QStringList{} << station << QStringList{};
        QTest::newRow("station not a number")         << "Command6"  << "1a" << -1 << QStringList{"bt=3"} << station << QStringList{};
        // clang-format on
    }

    void refusalShowsItsPromptAndSendsNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, station);
        QFETCH(int, channel);
        QFETCH(QStringList, setup);
        QFETCH(QString, prompt);
        QFETCH(QStringList, cleared);

        Prepare(station, channel, setup);
        const auto before = States();
        const QString monitor = h->Monitor();
        h->Button(button.toLatin1())->click();

        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, prompt);
        QCOMPARE(h->messages[0].title, QString("VK35调试软件"));
        QCOMPARE(h->messages[0].icon, QMessageBox::NoIcon);
        // Nothing went out, so the reply still awaited keeps its meaning.
        QCOMPARE(h->window->PendingRequest, KindMark);
        QCOMPARE(States(), Expected(before, cleared));
        QCOMPARE(h->Monitor(), monitor);
        QVERIFY(line->ReadFor(200).isEmpty());
    }

    void withThePortClosedTheBoxStaysCleared()
    {
        h->Button("cmdClosePort")->click();
        Prepare("1", -1, {});
        h->Button("Command8")->click();
        QCOMPARE(h->Find<QLineEdit>("CH1")->text(), QString(" "));
        QCOMPARE(h->window->PendingRequest, KindMark);
        QCOMPARE(h->messages.size(), std::size_t{1});
        QCOMPARE(h->messages[0].text, QString("串口未打开!"));
        QVERIFY(line->ReadFor(200).isEmpty());
    }

    // A read is on the line when a click is refused; the read's reply must still be read as
    // what it is.
    void aRefusedClickLeavesTheReplyInFlightItsMeaning_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("setup");
        QTest::newRow("channel type read, no channel") << "Command40" << QStringList{};
        QTest::newRow("limit write, no channel") << "Command50" << QStringList{"Conversion_H=5"};
    }

    void aRefusedClickLeavesTheReplyInFlightItsMeaning()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, setup);
        h->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h->window.get()));
        Prepare("1", -1, setup);
        const auto before = States();

        QTest::mouseClick(h->Button("Command8"), Qt::LeftButton);
        QCOMPARE(line->Read(8, 5000).size(), 8);
        QTest::mouseClick(h->Button(button.toLatin1()), Qt::LeftButton);
        QCOMPARE(h->messages.size(), std::size_t{1});
        const Module1::Bytes reply = Module1::AppendCrc({0x01, 0x03, 0x02, 0x00, 0x2D});
        line->Write(QByteArray(reinterpret_cast<const char*>(reply.data()), static_cast<qsizetype>(reply.size())));

        QTRY_COMPARE_WITH_TIMEOUT(h->Find<QLineEdit>("CH1")->text(), QString("4.5"), 5000);
        QCOMPARE(h->window->PendingRequest, 2);
        QCOMPARE(States(), Expected(before, {"CH1=4.5"}));
    }
};

QTEST_MAIN(CommandButtonsTest)
#include "CommandButtonsTest.moc"
