// A Modbus TCP gateway's stream in pieces the input chooses: every frame cut out of it is
// made again byte for byte from its RTU form, and no byte is counted twice.
#include "codec/Mbap.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

Module1::Bytes Header(const Module1::MbapFrame& frame)
{
    const std::size_t length = frame.pdu.size() + 1;
    return {static_cast<std::uint8_t>(frame.transaction >> 8), static_cast<std::uint8_t>(frame.transaction & 0xFF),
            0, 0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF), frame.unit};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Module1::MbapStream stream;
    FuzzInput input(data, size);
    std::size_t pushed = 0;
    std::size_t framed = 0;
    while (!input.Empty()) {
        const auto piece = input.Take(input.Byte() % 32 + 1);
        stream.Push(piece.data(), piece.size());
        pushed += piece.size();
        while (const auto frame = stream.Next()) {
            FUZZ_REQUIRE(!frame->pdu.empty());
            Module1::Bytes whole = Header(*frame);
            whole.insert(whole.end(), frame->pdu.begin(), frame->pdu.end());
            framed += whole.size();
            const auto again = Module1::MbapFromRtu(Module1::RtuFromMbap(*frame), frame->transaction);
            FUZZ_REQUIRE(again && *again == whole);
        }
    }
    FUZZ_REQUIRE(framed + stream.Dropped() <= pushed);
    return 0;
}
