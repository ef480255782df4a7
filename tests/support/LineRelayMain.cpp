// The relay as a program of its own, for scripts/sweep-late-copies.sh:
//   line_relay MODULE_DEVICE DELAY_MS
// prints the device a program opens in place of the module's, then repeats every reply of the
// module DELAY_MS milliseconds after it, until SIGINT or SIGTERM.
#include "tests/support/LineRelay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: line_relay MODULE_DEVICE DELAY_MS\n");
        return 2;
    }
    const long delay = std::strtol(argv[2], nullptr, 10);
    // Enough faults for any run of the sweep: each meets the next reply in turn.
    constexpr int Replies = 5000;
    std::vector<ReplyFault> faults;
    for (int nth = 1; nth <= Replies; ++nth)
        faults.push_back({ReplyFault::Kind::Duplicate, nth, 0, -1, std::chrono::milliseconds(delay)});
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    LineRelay relay(argv[1], faults);
    if (relay.Device().empty()) {
        std::fprintf(stderr, "line_relay: cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", relay.Device().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
