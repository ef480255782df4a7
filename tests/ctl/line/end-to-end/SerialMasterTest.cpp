#include "codec/Module1.h"
#include "ctl/line/PosixRawLine.h"
#include "ctl/line/RawLineMaster.h"
#include "tests/support/Pty.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace Vk35Ctl;

namespace {

constexpr std::uint8_t Station = 1;
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint16_t RegisterA = 0x0020;
constexpr std::uint16_t RegisterB = 0x0021;
const Line TestLine{115200, 1, 'N'};

// Every register of the scripted module holds its own address plus 100, so a value that
// belongs to another register shows at once.
std::uint16_t ValueOf(std::uint16_t reg)
{
    return static_cast<std::uint16_t>(reg + 100);
}

QByteArray Frame(Module1::Bytes bytes)
{
    const Module1::Bytes framed = Module1::AppendCrc(std::move(bytes));
    return QByteArray(reinterpret_cast<const char*>(framed.data()), static_cast<qsizetype>(framed.size()));
}

QByteArray ReadReply(std::uint8_t station, std::uint16_t reg)
{
    const std::uint16_t value = ValueOf(reg);
    return Frame({station, ReadHolding, 2, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// How the module answers one request.
struct Answer {
    int delayMs = 0;
    int copies = 1;
    std::uint8_t station = Station;   // the station the reply names
    int echoedRegister = -1;          // a write's echo naming this register instead of its own
    int exceptionCode = -1;           // a refusal with this code instead of an answer
    int echoedValue = -1;             // a write's echo naming this value instead of the one written
    int staleRegister = -1;           // a read's reply of this register just ahead of the right one
};

// A module on the far side of a pseudo-terminal that answers each request as its script
// says: on time or late, once or twice, from its own station or another's.
class ScriptedModule {
public:
    explicit ScriptedModule(std::vector<Answer> script) : m_script(std::move(script)), m_peer([this] { Run(); }) {}
    ~ScriptedModule()
    {
        m_stop = true;
        m_peer.join();
    }
    std::string Device() const { return m_pty.SlavePath().toStdString(); }
    // Bytes that come down the line unasked, as the rest of an exchange another run began.
    void Send(const QByteArray& bytes) { m_pty.Write(bytes); }

private:
    void Run()
    {
        constexpr int RequestLength = 8;
        for (const Answer& answer : m_script) {
            QByteArray request;
            while (!m_stop && request.size() < RequestLength)
                request += m_pty.Read(RequestLength - static_cast<int>(request.size()), 50);
            if (m_stop)
                return;
            // A module hears the end of a request once the line has been quiet after it.
            constexpr int HeardMs = 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(HeardMs + answer.delayMs));
            const QByteArray reply = ReplyTo(request, answer);
            if (answer.staleRegister >= 0)
                m_pty.Write(ReadReply(answer.station, static_cast<std::uint16_t>(answer.staleRegister)));
            for (int copy = 0; copy < answer.copies; ++copy)
                m_pty.Write(reply);
        }
    }

    static QByteArray ReplyTo(const QByteArray& request, const Answer& answer)
    {
        const auto function = static_cast<std::uint8_t>(request[1]);
        const auto reg = static_cast<std::uint16_t>((static_cast<std::uint8_t>(request[2]) << 8)
                                                    | static_cast<std::uint8_t>(request[3]));
        if (answer.exceptionCode >= 0)
            return Frame({answer.station, static_cast<std::uint8_t>(function | 0x80),
                          static_cast<std::uint8_t>(answer.exceptionCode)});
        if (function == ReadHolding)
            return ReadReply(answer.station, reg);
        const auto echoed = static_cast<std::uint16_t>(answer.echoedRegister >= 0 ? answer.echoedRegister : reg);
        const auto written = static_cast<std::uint16_t>((static_cast<std::uint8_t>(request[4]) << 8)
                                                        | static_cast<std::uint8_t>(request[5]));
        const auto value = answer.echoedValue >= 0 ? static_cast<std::uint16_t>(answer.echoedValue) : written;
        return Frame({answer.station, WriteSingle, static_cast<std::uint8_t>(echoed >> 8),
                      static_cast<std::uint8_t>(echoed), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value)});
    }

    Pty m_pty;
    std::vector<Answer> m_script;
    std::atomic<bool> m_stop{false};
    std::thread m_peer;  // last: starts once the rest is made
};

// One exchange of a case and what must come of it.
struct Exchange {
    std::uint8_t function;
    std::uint16_t reg;
    Failure failure = Failure::None;  // for a read that succeeds, the value must be the register's own
    int exceptionCode = -1;
    std::uint8_t station = Station;   // 0 reaches whichever module is there
};

}  // namespace

TEST(SerialMaster, NeverTakesBytesThatDoNotAnswerTheRequestForItsReply)
{
    const struct {
        const char* name;
        QByteArray unasked;  // on the line once the port is open, before the first request
        std::vector<Answer> script;
        std::vector<Exchange> exchanges;
    } cases[] = {
        {"a reply left from an interrupted run", ReadReply(Station, 0x0050), {{}, {}},
         {{ReadHolding, RegisterA}, {ReadHolding, RegisterB}}},
        {"a reply sent twice: the exchange is void", {}, {{0, 2}, {}, {}},
         {{ReadHolding, RegisterA, Failure::SecondFrame}, {ReadHolding, RegisterB}, {ReadHolding, RegisterA}}},
        {"an earlier register's reply just ahead of the right one", {}, {{0, 1, Station, -1, -1, -1, 0x0050}, {}},
         {{ReadHolding, RegisterA, Failure::SecondFrame}, {ReadHolding, RegisterB}}},
        {"a write's echo sent twice where a read showed the line does not echo", {}, {{}, {0, 2}, {}},
         {{ReadHolding, RegisterB}, {WriteSingle, RegisterA, Failure::SecondFrame}, {ReadHolding, RegisterB}}},
        {"a write's echo sent twice before anything showed whether the line echoes", {}, {{0, 2}, {}},
         {{WriteSingle, RegisterA, Failure::EchoOnly}, {ReadHolding, RegisterB}}},
        {"stations 248 to 255, which the Modbus standard reserves, read and written", {},
         {{0, 1, 250}, {0, 1, 250}, {0, 1, 255}},
         {{ReadHolding, RegisterA, Failure::None, -1, 250},
          {WriteSingle, RegisterA, Failure::None, -1, 250},
          {ReadHolding, RegisterB, Failure::None, -1, 255}}},
        {"a reply that comes after the time-out", {}, {{400}, {}},
         {{ReadHolding, RegisterA, Failure::NoReply}, {ReadHolding, RegisterB}}},
        {"a reply from another station", {}, {{0, 1, 2}, {}},
         {{ReadHolding, RegisterA, Failure::BadReply}, {ReadHolding, RegisterB}}},
        {"a write's echo naming another register", {}, {{0, 1, Station, RegisterB}, {}},
         {{WriteSingle, RegisterA, Failure::BadReply}, {ReadHolding, RegisterB}}},
        {"a write's echo with another value", {}, {{0, 1, Station, -1, -1, 8}, {}},
         {{WriteSingle, RegisterA, Failure::BadReply}, {ReadHolding, RegisterB}}},
        {"a write at station 0, echoed by the module's own station", {}, {{}, {}},
         {{WriteSingle, RegisterA, Failure::None, -1, 0}, {ReadHolding, RegisterB}}},
        {"a refusal of a write", {}, {{0, 1, Station, -1, 3}, {}},
         {{WriteSingle, RegisterA, Failure::Exception, 3}, {ReadHolding, RegisterB}}},
        {"a refusal with exception code 00", {}, {{0, 1, Station, -1, 0}, {}},
         {{ReadHolding, RegisterA, Failure::Exception, 0}, {ReadHolding, RegisterB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModule module(c.script);
        // A margin long enough that the late reply below comes while the next request still
        // waits out a reply time-out of silence.
        RawLineMaster master(std::make_unique<PosixRawLine>(), SerialPortOptions(std::chrono::milliseconds(250)));
        ASSERT_EQ(master.Open(module.Device(), TestLine), "");
        module.Send(c.unasked);
        for (const Exchange& exchange : c.exchanges) {
            SCOPED_TRACE(exchange.reg);
            std::vector<std::uint16_t> values;
            const Outcome outcome = exchange.function == ReadHolding
                                        ? master.Read(exchange.station, ReadHolding, exchange.reg, 1, values)
                                        : master.Write(exchange.station, exchange.reg, 7);
            EXPECT_EQ(outcome.failure, exchange.failure);
            if (exchange.exceptionCode >= 0) {
                EXPECT_EQ(outcome.exceptionCode, exchange.exceptionCode);
            }
            if (outcome.Ok() && exchange.function == ReadHolding) {
                EXPECT_EQ(values, std::vector<std::uint16_t>{ValueOf(exchange.reg)});
            }
        }
    }
}
