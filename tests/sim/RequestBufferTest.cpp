#include "sim/RequestBuffer.h"

#include <gtest/gtest.h>

namespace {

using Module1::Bytes;
using Vk35Sim::RequestBuffer;

Bytes Frame(const std::string& text)
{
    return Module1::AppendCrc(Module1::HexTextToBytes(text).value());
}

Bytes Joined(std::initializer_list<Bytes> pieces)
{
    Bytes all;
    for (const Bytes& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

const Bytes ReadCh1 = Frame("01 03 00 28 00 01");
const Bytes WriteBaud = Frame("01 06 00 1F 00 06");
const Bytes Junk = {0x55, 0x55, 0x55};

TEST(SplitAtCrcs, CutsBackToBackRequestsWhereACrcClosesOne)
{
    struct Case {
        const char* name;
        Bytes frame;
        std::vector<Bytes> requests;
    };
    const std::vector<Case> cases = {
        {"one request", ReadCh1, {ReadCh1}},
        {"two requests", Joined({ReadCh1, WriteBaud}), {ReadCh1, WriteBaud}},
        {"three requests", Joined({WriteBaud, ReadCh1, ReadCh1}), {WriteBaud, ReadCh1, ReadCh1}},
        {"a request and junk", Joined({ReadCh1, Junk}), {ReadCh1, Junk}},
        {"junk and a request", Joined({Junk, ReadCh1}), {Joined({Junk, ReadCh1})}},
        {"a request with a wrong CRC", Bytes{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x03},
         {Bytes{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x03}}},
        {"a corrupted read whose first seven bytes close with a right CRC",
         Bytes{0x01, 0x03, 0x00, 0x21, 0x00, 0x01, 0xD4, 0x07}, {Bytes{0x01, 0x03, 0x00, 0x21, 0x00, 0x01, 0xD4, 0x07}}},
        {"a corrupted read before a request", Joined({Bytes{0x01, 0x03, 0x00, 0x21, 0x00, 0x01, 0xD4, 0x07}, ReadCh1}),
         {Joined({Bytes{0x01, 0x03, 0x00, 0x21, 0x00, 0x01, 0xD4, 0x07}, ReadCh1})}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Vk35Sim::SplitAtCrcs(c.frame), c.requests);
    }
}

TEST(RequestBuffer, HoldsAFrameUpToTheLongestRequestAndDropsALongerOneUntilItEnds)
{
    RequestBuffer buffer;
    const Bytes longest(RequestBuffer::Capacity, 0x55);
    buffer.Append(longest.data(), longest.size());
    EXPECT_FALSE(buffer.Overflowed());
    EXPECT_EQ(buffer.EndFrame(), std::vector<Bytes>{longest});
    EXPECT_FALSE(buffer.InFrame());

    buffer.Append(ReadCh1.data(), ReadCh1.size());
    for (int piece = 0; piece < 1000; ++piece) {
        buffer.Append(longest.data(), longest.size());
        ASSERT_LE(buffer.Size(), RequestBuffer::Capacity);
    }
    // A request at the end of the stream is part of the garbage: no silence came before it.
    buffer.Append(ReadCh1.data(), ReadCh1.size());
    EXPECT_TRUE(buffer.InFrame());
    EXPECT_TRUE(buffer.Overflowed());
    EXPECT_EQ(buffer.EndFrame(), std::vector<Bytes>{});

    buffer.Append(ReadCh1.data(), ReadCh1.size());
    EXPECT_EQ(buffer.EndFrame(), std::vector<Bytes>{ReadCh1});
}

}  // namespace
