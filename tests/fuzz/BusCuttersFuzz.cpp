// The two cutters a listener hears a bus through, fed the same bytes in pieces the input
// chooses, with silences between them: no byte is lost or invented, and memory stays bounded.
#include "ctl/bus/FrameCutter.h"
#include "ctl/bus/StreamCutter.h"
#include "tests/fuzz/FuzzInput.h"

#include <chrono>

using namespace Vk35Ctl;

namespace {

std::size_t Heard(BusCutter& cutter)
{
    std::size_t heard = 0;
    for (const HeardFrame& frame : cutter.Take()) {
        FUZZ_REQUIRE(frame.bytes.size() <= HeardFrame::Capacity);
        FUZZ_REQUIRE(frame.bytes.size() <= frame.length);
        FUZZ_REQUIRE(frame.length > 0);
        heard += frame.length;
    }
    return heard;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace std::chrono;
    FrameCutter silences(milliseconds(2));
    StreamCutter stream(milliseconds(100));
    BusCutter* const cutters[] = {&silences, &stream};
    FuzzInput input(data, size);
    auto now = steady_clock::time_point{};
    const auto wall = system_clock::time_point{};
    std::size_t fed = 0;
    std::size_t heard[2] = {0, 0};
    while (!input.Empty()) {
        const std::uint8_t piece = input.Byte();
        now += microseconds(input.Byte() * 50);
        const auto bytes = input.Take(piece % 64 + 1);
        fed += bytes.size();
        for (int i = 0; i < 2; ++i) {
            cutters[i]->Settle(now);
            cutters[i]->Feed(bytes.data(), bytes.size(), now, wall);
            heard[i] += Heard(*cutters[i]);
        }
    }
    for (int i = 0; i < 2; ++i) {
        cutters[i]->Finish();
        heard[i] += Heard(*cutters[i]);
        FUZZ_REQUIRE(heard[i] == fed);
        FUZZ_REQUIRE(!cutters[i]->Deadline());
    }
    return 0;
}
