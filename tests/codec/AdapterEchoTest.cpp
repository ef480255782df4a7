#include "codec/AdapterEcho.h"

#include <gtest/gtest.h>

#include <string>

using Module1::Bytes;

namespace {

Bytes Frame(const std::string& hex)
{
    return Module1::AppendCrc(Module1::HexTextToBytes(hex).value());
}

Bytes Joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Only a read followed by more proves the echo: a write's answer is a copy of the request
// whoever sends it, and a lone copy of a read may be all a line gave back.
TEST(AdapterEchoTest, OnlyACopyOfAReadWithMoreBehindItShowsTheEcho)
{
    const Bytes read = Frame("01 03 00 28 00 01");
    const Bytes input = Frame("01 04 00 00 00 02");
    const Bytes write = Frame("01 06 01 09 00 01");
    const Bytes answer = Frame("01 03 02 00 FA");
    const struct {
        const char* name;
        Bytes received;
        Bytes request;
        bool echo;
    } cases[] = {
        {"read, copy and answer", Joined(read, answer), read, true},
        {"input read, copy and answer", Joined(input, Frame("01 04 04 00 00 00 00")), input, true},
        {"read, a copy and one more byte", Joined(read, {0x01}), read, true},
        {"read, the copy alone", read, read, false},
        {"read, the answer alone", answer, read, false},
        {"read, a copy with a wrong byte", Joined(Frame("01 03 00 29 00 01"), answer), read, false},
        {"write, two copies", Joined(write, write), write, false},
        {"write, one copy", write, write, false},
        {"nothing sent", answer, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Module1::ShowsEcho(c.received, c.request), c.echo) << c.name;
}

}  // namespace
