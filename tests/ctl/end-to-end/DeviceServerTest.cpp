#include "codec/Mbap.h"
#include "codec/Module1.h"
#include "rtuline/Endpoint.h"
#include "tests/ctl/end-to-end/CtlProcess.h"
#include "tests/support/TempSettings.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace CtlProcess;

constexpr std::uint16_t ModuleBaudRate = 0x001F;
constexpr std::uint16_t RandomId = 0x0021;
constexpr std::uint16_t Ch1Value = 0x0028;
// CH1 held at half its span of 0.0 to 100.0, so every read of it must bring 50.0.
const QStringList FixedCh1{"--input", "CH1=0.5"};

// A TCP connection to a loopback server, for as long as the object lives.
class Connection {
public:
    explicit Connection(const QString& url)
    {
        const auto endpoint = RtuLine::ParseEndpoint(url.toStdString()).endpoint;
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval patience{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(endpoint ? endpoint->port : 0);
        m_connected = endpoint && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        m_mbap = endpoint && endpoint->transport == RtuLine::Transport::ModbusTcp;
    }
    ~Connection() { ::close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One holding register of station 1, read by this test's own framing: the value every
    // row's output must agree with.
    std::optional<std::uint16_t> ReadRegister(std::uint16_t reg)
    {
        const Module1::Bytes request =
            Module1::AppendCrc({1, 0x03, static_cast<std::uint8_t>(reg >> 8), static_cast<std::uint8_t>(reg), 0, 1});
        const Module1::Bytes wire = m_mbap ? *Module1::MbapFromRtu(request, 7) : request;
        if (!m_connected || ::send(m_fd, wire.data(), wire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(wire.size()))
            return std::nullopt;
        // The MBAP header and function, count and value; or station, function, count, value, CRC.
        const std::size_t expected = m_mbap ? 7 + 4 : 7;
        Module1::Bytes reply;
        while (reply.size() < expected) {
            std::uint8_t byte = 0;
            if (::recv(m_fd, &byte, 1, 0) != 1)
                return std::nullopt;
            reply.push_back(byte);
        }
        if (m_mbap) {
            Module1::MbapStream stream;
            stream.Push(reply.data(), reply.size());
            const auto frame = stream.Next();
            if (!frame || frame->transaction != 7)
                return std::nullopt;
            reply = Module1::RtuFromMbap(*frame);
        }
        if (!Module1::CheckFrameCrc(reply, static_cast<int>(reply.size())) || reply[1] != 0x03)
            return std::nullopt;
        return static_cast<std::uint16_t>(reply[3] << 8 | reply[4]);
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_mbap = false;
};

// The server serves one client at a time and may not yet have seen the last one go.
std::optional<std::uint16_t> DirectRead(const QString& url, std::uint16_t reg)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (const auto value = Connection(url).ReadRegister(reg))
            return value;
        QTest::qWait(100);
    }
    return std::nullopt;
}

// What a row's output is checked against.
enum class Values {
    AllJson,    // `read all --json`: the ID and CH1 as a direct read gives them
    Nothing,    // not one value printed
    WatchRows,  // every row of a watch holds CH1 as a direct read gives it
    BaudKept,   // the module's rate register as it was before the command
};

struct Row {
    const char* name;
    std::optional<QStringList> sim;  // the simulator's options after --tcp 0; none for no server at all
    QStringList command;             // "URL" stands for the server's address
    int exitCode;
    QString message;  // on the error stream; empty for none asked
    Values values;
    // Made before the command and kept until it ends: a second client, a file.
    std::function<std::shared_ptr<void>(const QString& url, const QString& folder)> before = {};
};

// A port nothing listens on, found by listening on it and letting go.
QString RefusingUrl()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return QStringLiteral("rtuovertcp://127.0.0.1:%1").arg(ntohs(address.sin_port));
}

QStringList WithUrl(QStringList args, const QString& url)
{
    args.replaceInStrings(QStringLiteral("URL"), url);
    return args;
}

}  // namespace

// vk35ctl through device servers that the simulator plays on loopback, with the faults a real
// one has. Each row's values are held against the simulator read directly.
class DeviceServerTest : public QObject {
    Q_OBJECT

    TempSettings settings;
    QTemporaryDir files;

private slots:
    void eachFaultGivesTheRightValuesOrAnHonestFailure()
    {
        const std::vector<Row> rows{
            {"no fault", FixedCh1, {"read", "URL", "all", "--json"}, 0, {}, Values::AllJson},
            {"1-byte segments", QStringList{"--pack-ms", "1"} + FixedCh1, {"read", "URL", "all", "--json"}, 0, {},
             Values::AllJson},
            {"1200 baud, 35 ms packing", QStringList{"--baud", "1200", "--pack-ms", "35"} + FixedCh1,
             {"read", "URL", "all", "--json", "--baud", "1200"}, 0, {}, Values::AllJson},
            {"150 ms latency, default margin", QStringList{"--mbap", "--tcp-latency", "150"} + FixedCh1,
             {"read", "URL", "all", "--json"}, 0, {}, Values::AllJson},
            // Every reply comes after its time: one taken for a later request would print values.
            {"late replies", QStringList{"--tcp-latency", "400"},
             {"read", "URL", "all", "--json", "--timeout-margin", "300"}, 3, "no reply", Values::Nothing},
            {"connection refused", std::nullopt, {"read", "URL", "config"}, 3, "connection refused", Values::Nothing},
            {"a reset during watch", QStringList{"--drop-after", "3"} + FixedCh1,
             {"watch", "URL", "--interval", "0.1", "--count", "6"}, 0, {}, Values::WatchRows},
            {"a second client", QStringList{"--mbap"}, {"read", "URL", "config"}, 3, "busy", Values::Nothing,
             [](const QString& url, const QString&) {
                 // Answered, so the server has taken it as its one client.
                 for (int attempt = 0; attempt < 100; ++attempt) {
                     auto first = std::make_shared<Connection>(url);
                     if (first->ReadRegister(RandomId))
                         return std::shared_ptr<void>(first);
                     QTest::qWait(100);
                 }
                 return std::shared_ptr<void>();
             }},
            {"unit 0 on a gateway", QStringList{"--mbap"}, {"read", "URL", "config", "--address", "0"}, 2,
             "broadcast", Values::Nothing},
            {"a rate change refused", QStringList{"--mbap"}, {"apply", "URL", "FILE"}, 2, "--gateway-follows",
             Values::BaudKept, [](const QString& url, const QString& folder) {
                 const QString file = folder + "/faster.json";
                 RunCtl({"save", url, "-o", file});
                 QJsonObject saved = ReadJson(file);
                 saved["baud"] = 19200;
                 WriteJson(file, saved);
                 return std::shared_ptr<void>();
             }},
        };
        for (const Row& row : rows) {
            const QByteArray name(row.name);
            std::unique_ptr<SimModule> sim;
            if (row.sim)
                sim = std::make_unique<SimModule>(QStringList{"--tcp", "0"} + *row.sim);
            const QString url = sim ? sim->Device() : RefusingUrl();
            QVERIFY2(url.contains("://"), name);
            const auto baudBefore = sim ? DirectRead(url, ModuleBaudRate) : std::nullopt;
            const auto kept = row.before ? row.before(url, files.path()) : nullptr;

            QStringList args = WithUrl(row.command, url);
            args.replaceInStrings(QStringLiteral("FILE"), files.filePath("faster.json"));
            const Finished run = RunCtl(args);
            const QByteArray said = name + ": " + run.err.toUtf8() + run.out.toUtf8();
            QVERIFY2(run.exitCode == row.exitCode, said);
            QVERIFY2(row.message.isEmpty() || run.err.contains(row.message), said);

            switch (row.values) {
            case Values::AllJson: {
                const QJsonObject all = QJsonDocument::fromJson(run.out.toUtf8()).object();
                QVERIFY2(all["config"]["id"].toString().toInt() == DirectRead(url, RandomId).value_or(0), said);
                const QJsonValue ch1 = all["values"]["channels"].toArray().at(0)["value_tenths"];
                QVERIFY2(ch1.toInt(-1) == DirectRead(url, Ch1Value).value_or(0), said);
                break;
            }
            case Values::Nothing: QVERIFY2(run.out.trimmed().isEmpty(), said); break;
            case Values::WatchRows: {
                const QString ch1 = QString::number(DirectRead(url, Ch1Value).value_or(0) / 10.0);
                const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
                QVERIFY2(lines.size() == 7, said);
                for (const QString& line : lines.mid(1))
                    QVERIFY2(line.split(' ', Qt::SkipEmptyParts).value(1) == ch1, said);
                break;
            }
            case Values::BaudKept:
                QVERIFY2(baudBefore && DirectRead(url, ModuleBaudRate) == baudBefore, said);
                break;
            }
        }
    }

    // Both kinds of server at once, a transparent one at station 0 and a gateway station by
    // station; and a server a COM number maps to is locked by its URL.
    void scanFindsModulesBehindBothKindsOfServerAndTheLockKeepsASecondProgramOff()
    {
        SimModule transparent({"--tcp", "0", "--address", "2"});
        SimModule gateway({"--tcp", "0", "--mbap"});
        MapPort(1, transparent.Device());
        MapPort(2, gateway.Device());

        const Finished scan = RunCtl({"scan", "--ports", "1-2", "--addresses", "1-2", "--json"});
        QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
        const QJsonArray found = QJsonDocument::fromJson(scan.out.toUtf8()).array();
        QVERIFY2(found.size() == 2, qPrintable(scan.out + scan.err));
        QCOMPARE(found[0]["port"].toString(), QStringLiteral("COM1"));
        QCOMPARE(found[0]["station"].toInt(), 2);
        QCOMPARE(found[1]["port"].toString(), QStringLiteral("COM2"));
        QCOMPARE(found[1]["station"].toInt(), 1);
        QCOMPARE(found[1]["id"].toInt(), int{DirectRead(gateway.Device(), RandomId).value_or(0)});

        QProcess watch;
        watch.start(QStringLiteral(VK35CTL_PATH), {"watch", "COM1", "--address", "2", "--count", "100"});
        QVERIFY(watch.waitForReadyRead(GenerousMs));
        const Finished second = RunCtl({"read", transparent.Device(), "--address", "2"});
        watch.kill();
        watch.waitForFinished(GenerousMs);
        QCOMPARE(second.exitCode, 3);
        QVERIFY2(second.err.contains("in use by another program"), qPrintable(second.err));
    }
};

QTEST_GUILESS_MAIN(DeviceServerTest)
#include "DeviceServerTest.moc"
