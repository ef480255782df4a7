#include "ctl/line/TcpRawLine.h"

#include "codec/Mbap.h"
#include "tests/support/ResidentSize.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Vk35Ctl::RawLine;
using Vk35Ctl::TcpRawLine;
using namespace std::chrono_literals;

namespace {

// A device server on loopback, scripted by the test: it listens at once, so a connection
// completes before the test accepts it.
class LoopbackServer {
public:
    LoopbackServer() : m_listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening = m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0
                               && listen(m_listener, 4) == 0
                               && getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        EXPECT_TRUE(listening);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        CloseClient();
        close(m_listener);
    }

    std::string Url(const char* scheme) const { return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port); }
    std::uint16_t Port() const { return m_port; }

    void Accept() { m_client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC); }
    // Sends as fast as the link takes them until `stop`, or until `most` bytes are out.
    void Flood(const std::atomic<bool>& stop, std::size_t most)
    {
        const std::vector<std::uint8_t> block(64 * 1024, 0x55);
        for (std::size_t sent = 0; !stop && sent < most;) {
            const ssize_t wrote = send(m_client, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (wrote <= 0)
                return;
            sent += static_cast<std::size_t>(wrote);
        }
    }
    // Each byte its own segment, as a device server that packs nothing sends them.
    void SendBytewise(const Module1::Bytes& bytes)
    {
        for (const std::uint8_t byte : bytes) {
            ASSERT_EQ(send(m_client, &byte, 1, MSG_NOSIGNAL), 1);
            std::this_thread::sleep_for(1ms);
        }
    }
    Module1::Bytes Receive(std::size_t count)
    {
        Module1::Bytes got(count);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t read = recv(m_client, got.data() + done, count - done, 0);
            if (read <= 0)
                break;
            done += static_cast<std::size_t>(read);
        }
        got.resize(done);
        return got;
    }
    void SendText(const std::string& text)
    {
        ASSERT_EQ(send(m_client, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    void CloseClient()
    {
        if (m_client >= 0)
            close(m_client);
        m_client = -1;
    }

private:
    int m_listener;
    int m_client = -1;
    std::uint16_t m_port = 0;
};

// Reads until `count` bytes have come or the line has been silent for a second.
RawLine::Wait ReadBytes(TcpRawLine& line, Module1::Bytes& into, std::size_t count)
{
    RawLine::Wait wait = RawLine::Wait::Bytes;
    while (into.size() < count && wait == RawLine::Wait::Bytes)
        wait = line.ReadSome(into, count - into.size(), 1s);
    return wait;
}

const Module1::Bytes Request = Module1::AppendCrc({0x05, 0x03, 0x00, 0x10, 0x00, 0x01});
const Module1::Bytes Reply = Module1::AppendCrc({0x05, 0x03, 0x02, 0x12, 0x34});

Module1::Bytes Mbap(std::uint16_t transaction, const Module1::Bytes& rtu)
{
    return Module1::MbapFromRtu(rtu, transaction).value();
}

}  // namespace

TEST(TcpRawLine, CarriesRtuFramesAsTheyAreToATransparentServer)
{
    LoopbackServer server;
    TcpRawLine line;
    ASSERT_EQ(line.Open(server.Url("rtuovertcp"), {}, RawLine::Access::Talk), "");
    server.Accept();
    ASSERT_TRUE(line.Send(Request));
    EXPECT_EQ(server.Receive(Request.size()), Request);
    server.SendBytewise(Reply);
    Module1::Bytes got;
    EXPECT_EQ(ReadBytes(line, got, Reply.size()), RawLine::Wait::Bytes);
    EXPECT_EQ(got, Reply);
}

TEST(TcpRawLine, WrapsEachRequestForAGatewayAndPassesOnOnlyTheReplyToTheLastOne)
{
    LoopbackServer server;
    TcpRawLine line;
    ASSERT_EQ(line.Open(server.Url("tcp"), {}, RawLine::Access::Talk), "");
    server.Accept();
    ASSERT_TRUE(line.Send(Request));
    const Module1::Bytes first = server.Receive(12);
    EXPECT_EQ(first, Mbap(1, Request));
    ASSERT_TRUE(line.Send(Request));
    EXPECT_EQ(server.Receive(12), Mbap(2, Request));

    // The first request's reply, late, then a reply to the second that a slow server
    // sends a byte at a time: only the second comes out, as RTU with its CRC.
    const Module1::Bytes stale = Module1::AppendCrc({0x05, 0x03, 0x02, 0x66, 0x66});
    server.SendBytewise(Mbap(1, stale));
    server.SendBytewise(Mbap(2, Reply));
    Module1::Bytes got;
    EXPECT_EQ(ReadBytes(line, got, Reply.size()), RawLine::Wait::Bytes);
    EXPECT_EQ(got, Reply);
    EXPECT_EQ(line.ReadSome(got, 64, 50ms), RawLine::Wait::Silence);
}

TEST(TcpRawLine, NamesWhyNoConnectionCame)
{
    std::uint16_t unused = 0;
    {
        LoopbackServer gone;
        unused = gone.Port();
    }
    TcpRawLine line;
    const std::string refused = line.Open("rtuovertcp://127.0.0.1:" + std::to_string(unused), {}, RawLine::Access::Talk);
    EXPECT_NE(refused.find("refused"), std::string::npos) << refused;

    LoopbackServer busy;
    std::thread oneClientAtATime([&busy] {
        busy.Accept();
        busy.CloseClient();
    });
    const std::string closed = line.Open(busy.Url("tcp"), {}, RawLine::Access::Talk);
    oneClientAtATime.join();
    EXPECT_NE(closed.find("busy"), std::string::npos) << closed;
}

TEST(TcpRawLine, FailsOnceTheServerClosesAndSaysWhy)
{
    LoopbackServer server;
    TcpRawLine line;
    ASSERT_EQ(line.Open(server.Url("rtuovertcp"), {}, RawLine::Access::Talk), "");
    server.Accept();
    ASSERT_TRUE(line.Send(Request));
    server.Receive(Request.size());
    server.SendBytewise(Reply);
    server.CloseClient();
    Module1::Bytes got;
    EXPECT_EQ(ReadBytes(line, got, Reply.size()), RawLine::Wait::Bytes);
    EXPECT_EQ(line.ReadSome(got, 64, 1s), RawLine::Wait::Failed);
    EXPECT_EQ(line.Trouble(), "the server closed the connection");
    EXPECT_FALSE(line.Send(Request));
}

// A gateway that takes only MBAP frames may end the link on a raw RTU one: that is no busy
// server, and the message says what to try.
TEST(TcpRawLine, AServerThatClosesOnTheRequestIsNotCalledBusy)
{
    LoopbackServer server;
    TcpRawLine line;
    ASSERT_EQ(line.Open(server.Url("rtuovertcp"), {}, RawLine::Access::Talk), "");
    server.Accept();
    ASSERT_TRUE(line.Send(Request));
    EXPECT_EQ(server.Receive(Request.size()), Request);
    server.CloseClient();
    Module1::Bytes got;
    EXPECT_EQ(line.ReadSome(got, 64, 1s), RawLine::Wait::Failed);
    EXPECT_EQ(line.Trouble(), "the server closed the connection on the request without answering it: a Modbus TCP "
                              "gateway does so with a raw RTU frame; if it is one, name it " + server.Url("tcp"));
}

// A web server or a shell on the port answers with a line of text, where no Modbus device does.
TEST(TcpRawLine, APeerThatAnswersInAnotherProtocolIsNamed)
{
    const std::string http = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (const char* scheme : {"rtuovertcp", "tcp"}) {
        SCOPED_TRACE(scheme);
        LoopbackServer server;
        TcpRawLine line;
        ASSERT_EQ(line.Open(server.Url(scheme), {}, RawLine::Access::Talk), "");
        server.Accept();
        ASSERT_TRUE(line.Send(Request));
        // All of it: a socket closed with bytes unread resets the link, and the reset may take
        // the answer with it.
        server.Receive(std::string(scheme) == "tcp" ? Request.size() + 4 : Request.size());
        server.SendText(http);
        server.CloseClient();
        Module1::Bytes got;
        EXPECT_EQ(line.ReadSome(got, 64, 1s), RawLine::Wait::Failed);
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(line.Trouble(), "the server at " + server.Url(scheme) +
                                      " answers in another protocol (\"HTTP/1.1 400 Bad Request\"): it is no Modbus "
                                      "RTU or Modbus TCP device");
    }

    // One that speaks first is named before anything is sent to it.
    LoopbackServer shell;
    std::thread greeting([&shell] {
        shell.Accept();
        shell.SendText("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
    });
    TcpRawLine line;
    std::string refused = line.Open(shell.Url("tcp"), {}, RawLine::Access::Talk);
    greeting.join();
    // On a loaded machine the greeting may come after the open has stopped waiting: the first
    // read names it then.
    if (refused.empty()) {
        Module1::Bytes got;
        EXPECT_EQ(line.ReadSome(got, 64, 1s), RawLine::Wait::Failed);
        refused = line.Trouble();
    }
    EXPECT_EQ(refused, "the server at " + shell.Url("tcp") +
                           " answers in another protocol (\"SSH-2.0-OpenSSH_9.2p1 Debian-2\"): it is no Modbus RTU or "
                           "Modbus TCP device");
}

// Binary bytes, however many, are never taken for another protocol's text; nor is a long run
// of printable ones with no line end.
TEST(TcpRawLine, FramesAndUnendedTextAreNotTakenForAnotherProtocol)
{
    for (const std::string& sent : {std::string(Reply.begin(), Reply.end()), std::string(200, 'U')}) {
        LoopbackServer server;
        TcpRawLine line;
        ASSERT_EQ(line.Open(server.Url("rtuovertcp"), {}, RawLine::Access::Talk), "");
        server.Accept();
        server.SendText(sent + "\r\n");
        Module1::Bytes got;
        EXPECT_EQ(ReadBytes(line, got, sent.size() + 2), RawLine::Wait::Bytes);
        EXPECT_EQ(got.size(), sent.size() + 2);
        EXPECT_EQ(line.Trouble(), "");
    }
}

TEST(TcpRawLine, ALineOpenedToListenSendsNothing)
{
    LoopbackServer server;
    TcpRawLine line;
    ASSERT_EQ(line.Open(server.Url("rtuovertcp"), {}, RawLine::Access::Listen), "");
    EXPECT_FALSE(line.Send(Request));
}

// A server that sends without end: what waits to be read stays bounded by the socket, not by
// how much the server sent.
TEST(TcpRawLine, HoldsABoundedShareOfAFloodWhileItIsReadInFrames)
{
    LoopbackServer server;
    TcpRawLine line;
    ASSERT_EQ(line.Open(server.Url("rtuovertcp"), {}, RawLine::Access::Talk), "");
    server.Accept();
    constexpr std::size_t FloodBytes = 256u << 20;
    std::atomic<bool> stop{false};
    std::thread flood([&] { server.Flood(stop, FloodBytes); });
    const long before = ResidentKb();
    Module1::Bytes frame;
    for (int i = 0; i < 20000; ++i) {
        frame.clear();
        ASSERT_EQ(line.ReadSome(frame, 256, 1s), RawLine::Wait::Bytes);
    }
    const long grown = ResidentKb() - before;
    stop = true;
    flood.join();
    EXPECT_LT(grown, 32 * 1024) << "kB";
}
