// Prints, for each baud rate given, a character's time and the frame gap in milliseconds at
// 8 N 1, from the line library the programs use, for scripts/bench-ctl.sh.
#include "rtuline/LineTiming.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const RtuLine::Framing line{static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)), RtuLine::Parity::None, 1};
        const auto ms = [](std::chrono::nanoseconds time) { return std::chrono::duration<double, std::milli>(time).count(); };
        std::printf("%u %.6f %.6f\n", line.baud, ms(RtuLine::CharacterTime(line)), ms(RtuLine::FrameGap(line)));
    }
    return 0;
}
