// vk35-sim behind a serial device server on loopback: RTU over TCP and a Modbus TCP gateway,
// with the faults a device server brings (packing, latency, dropped connections).

#include "codec/Module1.h"
#include "protocol/GuardCodes.h"
#include "tests/sim/end-to-end/SimFrames.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Module1::Bytes;
using namespace std::chrono_literals;
using namespace SimFrames;

Bytes Plain(const std::string& text)
{
    return Module1::HexTextToBytes(text).value();
}

// A client of the simulated server: the test's end of the TCP link.
class Client {
public:
    explicit Client(const std::string& url)
    {
        const auto colon = url.rfind(':');
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1))));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to " + url);
    }
    ~Client() { ::close(m_fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void Send(const Bytes& bytes)
    {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // One byte a segment, a pause between, as a slow or chatty peer sends.
    void SendByteByByte(const Bytes& bytes)
    {
        for (const std::uint8_t byte : bytes) {
            Send({byte});
            std::this_thread::sleep_for(2ms);
        }
    }

    // What arrives until there are count bytes, the limit passes or the server closes;
    // `pieces` counts the reads it took.
    Bytes Receive(std::size_t count, std::chrono::milliseconds limit, int* pieces = nullptr)
    {
        Bytes received;
        const auto end = std::chrono::steady_clock::now() + limit;
        m_closed = false;
        while (received.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd waiting{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                break;
            std::uint8_t chunk[512];
            const ssize_t got = ::recv(m_fd, chunk, std::min(sizeof chunk, count - received.size()), 0);
            if (got <= 0) {
                m_closed = true;
                break;
            }
            received.insert(received.end(), chunk, chunk + got);
            if (pieces)
                ++*pieces;
        }
        return received;
    }

    // Whether the last Receive ended because the server closed the connection.
    bool Closed() const { return m_closed; }

private:
    int m_fd = -1;
    bool m_closed = false;
};

std::vector<std::string> SimArgs(std::vector<std::string> more)
{
    std::vector<std::string> args{"--tcp", "0", "--input", "CH1=0.5", "--input", "CH2=open", "--input", "CH3=over",
                                  "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::string ReadScaledCh1ToCh3 = "01 03 01 90 00 03";
const std::string ScaledCh1ToCh3 = Hex(Frame("01 03 06 27 10 7F F0 7F FF"));

struct RtuCase {
    const char* name;
    std::vector<std::string> simArgs;
    Bytes before;  // sent ahead of the request
    bool byteByByte;
};

class RtuOverTcp : public testing::TestWithParam<RtuCase> {};

TEST_P(RtuOverTcp, AnswersTheRequestCutByItsLengthAndCrc)
{
    SimProcess sim(SimArgs(GetParam().simArgs));
    ASSERT_EQ(sim.DevicePath().rfind("rtuovertcp://127.0.0.1:", 0), 0u) << sim.DevicePath();
    Client client(sim.DevicePath());
    Bytes request = GetParam().before;
    const Bytes frame = Frame(ReadScaledCh1ToCh3);
    request.insert(request.end(), frame.begin(), frame.end());
    if (GetParam().byteByByte)
        client.SendByteByByte(request);
    else
        client.Send(request);
    EXPECT_EQ(Hex(client.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtuOverTcp,
    testing::Values(RtuCase{"whole", {}, {}, false}, RtuCase{"oneByteSegments", {}, {}, true},
                    RtuCase{"afterGarbage", {}, Plain("FF 00 13 37"), false},
                    RtuCase{"slowLineWithPacking", {"--baud", "1200", "--pack-ms", "35"}, {}, false},
                    RtuCase{"withLatency", {"--tcp-latency", "150"}, {}, false}),
    [](const testing::TestParamInfo<RtuCase>& info) { return std::string(info.param.name); });

TEST(SimTcp, SendsAReplyInPiecesAtItsPackingInterval)
{
    // 300 baud: 33 ms a character, so the 21-byte reply of all eight channels takes 0.7 s to
    // cross the serial side and leaves in pieces 500 ms apart.
    SimProcess sim(SimArgs({"--baud", "300", "--pack-ms", "500"}));
    Client client(sim.DevicePath());
    client.Send(Frame("01 03 00 28 00 08"));
    int pieces = 0;
    const Bytes reply = client.Receive(21, 10s, &pieces);
    ASSERT_EQ(reply.size(), 21u);
    EXPECT_TRUE(Module1::CheckFrameCrc(reply, 21));
    EXPECT_GE(pieces, 2);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimTcp, CutsAWriteOfSeveralRegistersByItsByteCount)
{
    SimProcess sim(SimArgs({}));
    Client client(sim.DevicePath());
    Bytes both = Frame("01 10 00 50 00 02 04 00 01 00 02");
    const Bytes read = Frame(ReadScaledCh1ToCh3);
    both.insert(both.end(), read.begin(), read.end());
    client.Send(both);
    EXPECT_EQ(Hex(client.Receive(5, ReplyLimit)), Hex(Frame("01 90 01")));
    EXPECT_EQ(Hex(client.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimTcp, HoldsEveryReplyBackByItsLatency)
{
    SimProcess sim(SimArgs({"--tcp-latency", "300"}));
    Client client(sim.DevicePath());
    const auto sent = std::chrono::steady_clock::now();
    client.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(client.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimTcp, ServesOneClientAtATime)
{
    SimProcess sim(SimArgs({}));
    Client first(sim.DevicePath());
    first.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(first.Receive(11, ReplyLimit)), ScaledCh1ToCh3);

    Client second(sim.DevicePath());
    EXPECT_EQ(second.Receive(1, ReplyLimit).size(), 0u);
    EXPECT_TRUE(second.Closed());

    first.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(first.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

// A client that closes and comes straight back, as a tool re-opening its link does, is
// the one client again: the server hears the close before it takes the newcomer.
TEST(SimTcp, TakesAClientThatClosedAndCameBackAtOnce)
{
    SimProcess sim(SimArgs({}));
    auto first = std::make_unique<Client>(sim.DevicePath());
    first->Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(first->Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    // Held still, the server finds the close and the newcomer waiting together.
    ASSERT_EQ(::kill(sim.Pid(), SIGSTOP), 0);
    first.reset();
    Client again(sim.DevicePath());
    ASSERT_EQ(::kill(sim.Pid(), SIGCONT), 0);
    again.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(again.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    EXPECT_FALSE(again.Closed());
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimTcp, ClosesTheConnectionAfterTheRequestsOrdered)
{
    SimProcess sim(SimArgs({"--drop-after", "2"}));
    {
        Client client(sim.DevicePath());
        for (int i = 0; i < 2; ++i) {
            client.Send(Frame(ReadScaledCh1ToCh3));
            EXPECT_EQ(Hex(client.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
        }
        EXPECT_EQ(client.Receive(1, ReplyLimit).size(), 0u);
        EXPECT_TRUE(client.Closed());
    }
    Client again(sim.DevicePath());
    again.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(again.Receive(11, ReplyLimit)), ScaledCh1ToCh3);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimTcp, AModuleMovedToAnotherRateIsLostBehindTheServer)
{
    SimProcess sim(SimArgs({"--no-pacing"}));
    Client client(sim.DevicePath());
    client.Send(Frame("01 06 00 1F 00 06"));
    EXPECT_EQ(Hex(client.Receive(8, ReplyLimit)), Hex(Frame("01 06 00 1F 00 06")));
    const std::string restart = "01 06 00 25 " + HexWord(GuardCodes::RestartCode);
    client.Send(Frame(restart));
    EXPECT_EQ(Hex(client.Receive(8, ReplyLimit)), Hex(Frame(restart)));

    client.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(client.Receive(1, SilenceSpell)), "");
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

struct MbapCase {
    const char* name;
    std::string request;   // MBAP header and PDU
    std::string expected;  // what comes back; empty for nothing
    bool closes = false;   // the server ends the connection
};

class ModbusTcpGateway : public testing::TestWithParam<MbapCase> {};

TEST_P(ModbusTcpGateway, AnswersBehindTheRequestsTransactionId)
{
    SimProcess sim(SimArgs({"--mbap"}));
    ASSERT_EQ(sim.DevicePath().rfind("tcp://127.0.0.1:", 0), 0u) << sim.DevicePath();
    Client client(sim.DevicePath());
    client.Send(Plain(GetParam().request));
    const std::string expected = GetParam().expected;
    const std::size_t size = expected.empty() ? 1 : Plain(expected).size();
    EXPECT_EQ(Hex(client.Receive(size, expected.empty() ? SilenceSpell : ReplyLimit)), expected);
    EXPECT_EQ(client.Closed(), GetParam().closes);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusTcpGateway,
    testing::Values(MbapCase{"read", "12 34 00 00 00 06 01 03 01 90 00 03",
                             "12 34 00 00 00 09 01 03 06 27 10 7F F0 7F FF"},
                    MbapCase{"refusal", "00 07 00 00 00 06 01 03 FF 00 00 01", "00 07 00 00 00 03 01 83 02"},
                    MbapCase{"silentStationAnsweredByTheGateway", "00 08 00 00 00 06 09 03 01 90 00 01",
                             "00 08 00 00 00 03 09 83 0B"},
                    MbapCase{"unitZeroIsABroadcast", "00 09 00 00 00 06 00 03 01 90 00 01", ""},
                    MbapCase{"anotherProtocolIsCutOff", "00 0A 00 01 00 06 01 03 01 90 00 01", "", true}),
    [](const testing::TestParamInfo<MbapCase>& info) { return std::string(info.param.name); });

}  // namespace
