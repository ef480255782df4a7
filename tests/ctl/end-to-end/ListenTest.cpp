/*
 * Runs the command-line tool's listen mode as a separate process against a pseudo-terminal or a
 * simulated module, and checks what it prints for each frame it hears. The helpers build request
 * and reply frames with a CRC appended, and RecordedBus pairs each exchange with the kind and
 * meaning the listener must report. Play writes one frame and then stays silent long enough for
 * the listener to see where the frame ends. StartListening must return before anything is played,
 * because bytes sent before the listener sets the line's rate are lost.
 */
#include "codec/Module1.h"
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/Pty.h"
#include "tests/support/TempSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace CtlProcess;

namespace {

// Between frames, far more than the 3.5 characters that end one at 19200 baud.
constexpr auto FrameSilence = std::chrono::milliseconds(15);

// Appends the CRC to the given bytes and converts the result to a QByteArray, so every helper
// below yields a complete frame that can be written to the bus as is.
QByteArray Frame(std::initializer_list<std::uint8_t> bytes)
{
    const Module1::Bytes framed = Module1::AppendCrc(Module1::Bytes(bytes));
    return QByteArray(reinterpret_cast<const char*>(framed.data()), static_cast<qsizetype>(framed.size()));
}

// Lays out the six-byte request with the register and the word high byte first, then the CRC.
// Read(0xCA) gives 01 03 00 CA 00 01 followed by two CRC bytes, which is the request the
// raw-output test expects.
QByteArray Request(std::uint8_t station, std::uint8_t function, std::uint16_t reg, std::uint16_t word)
{
    return Frame({station, function, static_cast<std::uint8_t>(reg >> 8), static_cast<std::uint8_t>(reg & 0xFF),
                  static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)});
}

// For a read, the word is the register count; station 1 and function 03 are the defaults, and
// function 04 is passed where the other read function is wanted.
QByteArray Read(std::uint16_t reg, std::uint16_t count = 1, std::uint8_t function = 0x03)
{
    return Request(1, function, reg, count);
}

// A single-register write at station 1 uses function 06. Its request and its echo are the same
// bytes, which is why the recorded writes use it for both sides.
QByteArray Write(std::uint16_t reg, std::uint16_t value)
{
    return Request(1, 0x06, reg, value);
}

// The reply to a read of these registers at station 1.
QByteArray Values(std::initializer_list<std::uint16_t> words, std::uint8_t function = 0x03)
{
    // Station, function and a byte count of twice the word count, then each word high byte first,
    // then the CRC. Values({0x42}) gives 01 03 02 00 42 plus the CRC.
    Module1::Bytes bytes{1, function, static_cast<std::uint8_t>(words.size() * 2)};
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    bytes = Module1::AppendCrc(bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// One recorded exchange, played in order: the request (if any), then the reply (if any). kind and
// meaning are the listener's JSON fields that the test expects for it.
struct Exchange {
    // An empty request makes Play skip it, so the reply reaches the listener with no request
    // before it.
    QByteArray request;  // empty: sent before the listener came
    // An empty reply is never played, so the listener hears only silence after the request.
    QByteArray reply;    // empty: nobody answers
    QString kind;
    QString meaning;
};

// Space-separated upper-case hex, in the same form the listener prints after "回复不符:" and "未配对的帧:".
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// A write's echo caught without its request, every request of the window's buttons with a
// reply the module could give, then what goes wrong on a bus, and another master's writes of
// several registers. The analog type of CH3 is read before its AD values, which are then shown
// in its unit too.
QList<Exchange> RecordedBus()
{
    // A two-word reply to a one-register read, used below as a reply that does not fit its
    // request.
    const QByteArray twoWords = Values({1, 2});
    QByteArray wrongCrc = Values({250});
    // Flipping the lowest bit of the last byte leaves the reply's length and data intact but
    // breaks its checksum, so the listener must report wrong-crc instead of a value.
    wrongCrc[wrongCrc.size() - 1] = static_cast<char>(wrongCrc.back() ^ 0x01);
    // A function-10 request for two registers starting at 0x0100 with the values 1 and 2; both the
    // confirmation and the exception below answer this same frame.
    const QByteArray writeSeveral = Frame({1, 0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02});
    // Shared opening of the meaning for both replies to writeSeveral, since the listener describes
    // this function generically rather than by a register name.
    const QString severalAsked = "功能10 寄存器 0x0100 数量 2 值 0x0001 0x0002 → ";
    return {
        {{}, Write(0x3C, 1000), "unpaired", "未配对的帧: " + Hex(Write(0x3C, 1000))},
        {Read(0x28), Values({250}), "ok", "读 CH1 → 25"},
        {Read(0x29), Values({0xFFFB}), "ok", "读 CH2 → -0.5"},
        {Read(0x2A), Values({1234}), "ok", "读 CH3 → 123.4"},
        {Read(0x2B), Values({0}), "ok", "读 CH4 → 0"},
        {Read(0x2C), Values({0xF800}), "ok", "读 CH5 → 错误"},
        {Read(0x2D), Values({1}), "ok", "读 CH6 → 0.1"},
        {Read(0x2E), Values({10}), "ok", "读 CH7 → 1"},
        {Read(0x2F), Values({1000}), "ok", "读 CH8 → 100"},
        {Read(0x28, 8), Values({250, 0xF800, 3, 4, 5, 6, 7, 1000}), "ok",
         "读 CH1~CH8 → CH1 25, CH2 错误, CH3 0.3, CH4 0.4, CH5 0.5, CH6 0.6, CH7 0.7, CH8 100"},
        {Read(0x20), Values({253}), "ok", "读 模块温度 → 25.3"},
        {Read(0x1E), Values({5}), "ok", "读 站地址设置 → 5"},
        {Read(0x1F), Values({6}), "ok", "读 波特率 → 19200"},
        {Read(0x21), Values({0x1234}), "ok", "读 ID → 4660"},
        {Read(0xDC), Values({0x10}), "ok", "读 传感器输入类型 → K"},
        {Read(0x22), Values({2}), "ok", "读 停止位 → 2.0"},
        {Read(0x23), Values({1}), "ok", "读 校验 → ODD"},
        {Read(0xCA), Values({0x42}), "ok", "读 CH3 模拟量输入类型 → 4~20mA"},
        {Read(0x17D), Values({0xFFF1}), "ok", "读 CH2 满量程校准 → -1.5"},
        {Read(0x3C), Values({1000}), "ok", "读 上限 CH1 → 100"},
        {Read(0x57), Values({0xFFE2}), "ok", "读 下限 CH8 → -3"},
        {Read(0x25B), Values({1}), "ok", "读 CH4 模拟量输入使能 → 开启"},
        {Read(0x02), Values({65535}), "ok", "读 CH3 实时AD值（16Bit)协议1 → 65535 (20.000mA)"},
        {Read(0x02, 1, 0x04), Values({0}, 0x04), "ok", "读 CH3 实时AD值（16Bit)协议2 → 0 (4.000mA)"},
        {Read(0x192), Values({0x7FFF}), "ok", "读 CH3 实时AD值（16Bit)NEVRA协议 → 32767 (短路)"},
        {Read(0x190), Values({0x7FF0}), "ok", "读 CH1 实时AD值（16Bit)NEVRA协议 → 32752"},
        {Write(0x25, 0x55AA), Write(0x25, 0x55AA), "ok", "写 重启模块 → 确认"},
        {Write(0x109, 0xA55A), Write(0x109, 0xA55A), "ok", "写 复位通信参数 → 确认"},
        {Write(0x1F, 11), Write(0x1F, 11), "ok", "写 波特率 = 115200 → 确认"},
        {Write(0x22, 0), Write(0x22, 0), "ok", "写 停止位 = 1.0 → 确认"},
        {Write(0x23, 2), Write(0x23, 2), "ok", "写 校验 = EVEN → 确认"},
        {Write(0x1E, 300), Write(0x1E, 300), "ok", "写 站地址设置 = 300 → 确认"},
        {Write(0xCA, 0x2D), Write(0xCA, 0x2D), "ok", "写 CH3 模拟量输入类型 = 0~10V → 确认"},
        {Write(0xDC, 0x17), Write(0xDC, 0x17), "ok", "写 传感器输入类型 = N → 确认"},
        {Write(0x259, 0), Write(0x259, 0), "ok", "写 CH2 模拟量输入使能 = 关闭 → 确认"},
        {Write(0x3C, 120), Write(0x3C, 120), "ok", "写 上限 CH1 = 12 → 确认"},
        {Write(0x50, 0xFFE2), Write(0x50, 0xFFE2), "ok", "写 下限 CH1 = -3 → 确认"},
        {Write(0x17C, 0xFFF1), Write(0x17C, 0xFFF1), "ok", "写 CH1 满量程校准 = -1.5 → 确认"},
        {Write(0x25, 0x1234), Write(0x25, 0x1234), "ok", "写 重启模块 = 0x1234 → 确认"},
        {Read(0x2C), Frame({1, 0x83, 0x02}), "exception", "读 CH5 → 异常 02 (非法数据地址)"},
        {Read(0x28), wrongCrc, "wrong-crc", "读 CH1 → CRC 错误"},
        {Read(0x1E), {}, "timeout", "读 站地址设置 → 超时 (无回复)"},
        {Read(0x100, 2), Values({1, 2}), "ok", "功能03 寄存器 0x0100 数量 2 → 00 01 00 02"},
        {Read(0x28), twoWords, "mismatch", "读 CH1 → 回复不符: " + Hex(twoWords)},
        {Write(0x3C, 1000), Write(0x3C, 1001), "mismatch", "写 上限 CH1 = 100 → 回复不符: " + Hex(Write(0x3C, 1001))},
        {Read(0x02, 1, 0x04), Values({7}), "mismatch", "读 CH3 实时AD值（16Bit)协议2 → 回复不符: " + Hex(Values({7}))},
        {writeSeveral, Frame({1, 0x10, 0x01, 0x00, 0x00, 0x02}), "ok", severalAsked + "确认"},
        {writeSeveral, Frame({1, 0x90, 0x02}), "exception", severalAsked + "异常 02 (非法数据地址)"},
    };
}

// The silence after each frame is what lets the listener split frames, so back-to-back calls are
// never merged into one frame.
void Play(Pty& bus, const QByteArray& frame)
{
    bus.Write(frame);
    std::this_thread::sleep_for(FrameSilence);
}

// Starts listen on the pseudo-terminal and waits until it has set the line's rate, so nothing
// played before it listens is lost.
void StartListening(QProcess& listen, Pty& bus, const QStringList& args)
{
    // The output speed of the pty's current line settings, sampled repeatedly to see when the
    // listener has configured the line.
    const auto speed = [&] {
        const termios line = bus.LineSettings();
        return cfgetospeed(&line);
    };
    // If the line already runs at 19200 before the listener starts, the speed never changes, the
    // loop below runs until the deadline, and the check after it fails.
    const speed_t before = speed();
    // Maps port 1 to the pty's slave side so that "COM1" on the command line opens this
    // pseudo-terminal.
    MapPort(1, bus.SlavePath());
    listen.start(QStringLiteral(VK35CTL_PATH), QStringList{"listen", "COM1", "--baud", "19200"} + args);
    QVERIFY(listen.waitForStarted(GenerousMs));
    // Polls every 5 ms; the deadline only bounds the wait, and the QVERIFY after the loop fails
    // the test when it expired.
    QDeadlineTimer deadline(GenerousMs);
    while (speed() == before && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QVERIFY(!deadline.hasExpired());
}

}  // namespace

// vk35ctl listen fed with a bus recorded frame by frame.
class ListenTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    // Holds the CSV file written by the raw-output test; it is removed when the test object is
    // destroyed.
    QTemporaryDir files;

private slots:
    // Clears the settings stored under this organisation and application name before each test, so
    // no test sees values saved by an earlier one.
    void init() { QSettings(QStringLiteral("vk35tool"), QStringLiteral("vk35tool")).clear(); }

    // Plays every recorded exchange, then a burst of garbage, then one more read and reply, and
    // checks the listener reports each in order with the expected kind and meaning.
    void tellsEveryExchangeInTheModulesTerms()
    {
        const QList<Exchange> recorded = RecordedBus();
        const QByteArray garbage(300, '\xA5');
        Pty bus;
        QProcess listen;
        // --count is the recorded exchanges plus two: one line for the garbage burst and one for
        // the final read, after which the listener exits by itself.
        StartListening(listen, bus, {"--json", "--count", QString::number(recorded.size() + 2)});
        for (const Exchange& exchange : recorded) {
            if (!exchange.request.isEmpty())
                Play(bus, exchange.request);
            if (!exchange.reply.isEmpty())
                Play(bus, exchange.reply);
        }
        // 300 bytes that form no frame; the listener must report them as one garbage line.
        Play(bus, garbage);
        // A read of the ID register right after the garbage shows the listener finds frames again:
        // the expected meaning is "读 ID → 7".
        Play(bus, Read(0x21));
        Play(bus, Values({7}));

        const Finished run = Wait(listen);
        QCOMPARE(run.exitCode, 0);
        // One JSON object per line; empty lines are skipped so a trailing newline adds no line.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), recorded.size() + 2);
        for (qsizetype i = 0; i < recorded.size(); ++i) {
            const QJsonObject line = QJsonDocument::fromJson(lines[i].toUtf8()).object();
            QCOMPARE(line["meaning"].toString(), recorded[i].meaning);
            QCOMPARE(line["kind"].toString(), recorded[i].kind);
            QCOMPARE(line["station"].toInt(), 1);
        }
        const QJsonObject burst = QJsonDocument::fromJson(lines[recorded.size()].toUtf8()).object();
        QCOMPARE(burst["kind"].toString(), QStringLiteral("garbage"));
        QVERIFY2(burst["meaning"].toString().startsWith("无法识别的 300 字节: A5 A5"), qPrintable(lines[recorded.size()]));
        // Garbage is not tied to a station, so its line must not carry the field at all.
        QVERIFY(!burst.contains("station"));
        const QJsonObject after = QJsonDocument::fromJson(lines.back().toUtf8()).object();
        QCOMPARE(after["meaning"].toString(), QStringLiteral("读 ID → 7"));
    }

    // With --raw each line carries the time, station, meaning and both frames in hex, and with
    // --csv the same exchange is appended as a row of the file.
    void printsTimeStationAndHexAndAppendsCsv()
    {
        const QString csv = files.filePath("bus.csv");
        Pty bus;
        QProcess listen;
        // --count 1 makes the listener exit after this single exchange, so Wait returns.
        StartListening(listen, bus, {"--raw", "--csv", csv, "--count", "1"});
        Play(bus, Read(0xCA));
        Play(bus, Values({0x42}));

        const Finished run = Wait(listen);
        QCOMPARE(run.exitCode, 0);
        // Matches the time with milliseconds, then "站1", the meaning, two spaces, and the request
        // and reply in brackets separated by "|"; the CRC bytes are matched by a character class,
        // not their values.
        const QRegularExpression shape(
            "^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d 站1 读 CH3 模拟量输入类型 → 4~20mA  "
            "\\[01 03 00 CA 00 01 [0-9A-F ]+ \\| 01 03 02 00 42 [0-9A-F ]+\\]\n$");
        QVERIFY2(shape.match(run.out).hasMatch(), qPrintable(run.out));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The byte-order mark makes a spreadsheet read the Chinese as UTF-8.
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBFtime,"), bytes.left(8).toHex().constData());
        // mid(3) skips the three byte-order-mark bytes; the file must then hold exactly the header
        // and one row.
        const QStringList rows = QString::fromUtf8(bytes.mid(3)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], QStringLiteral("time,station,kind,meaning,request,reply"));
        QVERIFY2(rows[1].contains(",1,ok,读 CH3 模拟量输入类型 → 4~20mA,01 03 00 CA 00 01"), qPrintable(rows[1]));
    }

    // Listens to the simulator driving a whole bus rather than to frames played by the test, and
    // checks that every line after the first is a good exchange or a timeout at station 2.
    void followsTheSimulatorsBusWithoutAFaultyLine()
    {
        // A slow line: its 29 ms silences stay far above the listener's scheduling on a busy
        // machine, so the frames are cut where the bus cuts them.
        SimModule sim({"--bus", "--baud", "1200"});
        // Points COM1 at the simulator's device, so the tool opens it exactly as it would a real
        // port.
        MapPort(1, sim.Device());
        // The tool runs until it has printed 80 lines, which RunCtl waits for.
        const Finished run = RunCtl({"listen", "COM1", "--baud", "1200", "--json", "--count", "80"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 80);
        int timeouts = 0;
        // The first line may be a frame caught halfway into the round.
        for (const QString& text : lines.mid(1)) {
            const QJsonObject line = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString kind = line["kind"].toString();
            // Only station 2 may go unanswered; any wrong-crc, mismatch, garbage or other line
            // here means the listener cut a frame in the wrong place.
            QVERIFY2(kind == "ok" || (kind == "timeout" && line["station"].toInt() == 2), qPrintable(text));
            timeouts += kind == "timeout" ? 1 : 0;
        }
        // At least one timeout at station 2 must show up among the 79 lines checked.
        QVERIFY(timeouts >= 1);
    }
};

// Runs the test class without a GUI application; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(ListenTest)
#include "ListenTest.moc"
