/*
 * Parses the command line and runs the simulator, either as a TCP server in front of the module or
 * on a pseudo terminal played by a bus player or served by a line server. The URL or device path
 * that clients need is printed and flushed to standard output before serving starts. Usage errors
 * exit with 2, help exits with 0, and any exception thrown while serving exits with 1.
 */
#include "sim/BusPlayer.h"
#include "sim/DeviceLink.h"
#include "sim/LineFaults.h"
#include "sim/LineServer.h"
#include "sim/Options.h"
#include "sim/PseudoTerminal.h"
#include "sim/SteadyTime.h"
#include "sim/StopSignals.h"
#include "sim/TcpServer.h"

#include <cstdio>
#include <exception>
#include <random>

namespace {

constexpr int UsageError = 2;

std::uint16_t RandomId()
{
    std::random_device source;
    return static_cast<std::uint16_t>(std::uniform_int_distribution<unsigned>(0, 0xFFFF)(source));
}

int Serve(Vk35Sim::Options options)
{
    const Vk35Sim::StopSignals stop;
    // The id is drawn from 0 to 0xFFFF before the module and the faults are built, so both are
    // built from the same options.
    options.module.randomId = RandomId();
    // The module and the line faults share one power-up moment, now plus the boot delay, so both
    // count the boot from the same instant.
    const Vk35Sim::SimTime powerUp = Vk35Sim::SteadyNow() + options.faults.boot;
    Vk35Sim::Module module(options.module, powerUp);
    Vk35Sim::LineFaults faults(options.faults, options.module, powerUp);
    // A TCP port takes precedence over the terminal. The pacing and quiet flags are copied into
    // the TCP options, and no pseudo terminal is made.
    if (options.tcpPort) {
        options.tcp.port = *options.tcpPort;
        options.tcp.pacing = options.pacing;
        options.tcp.log = !options.quiet;
        Vk35Sim::TcpServer server(module, faults, stop, options.tcp);
        std::printf("%s\n", server.Url().c_str());
        std::fflush(stdout);
        server.Run();
        return 0;
    }
    Vk35Sim::PseudoTerminal terminal(Vk35Sim::BaudRate(options.module.line));
    std::optional<Vk35Sim::DeviceLink> link;
    // The link is made only when a path was given, and it lives alongside the terminal until Serve
    // returns.
    if (!options.linkPath.empty())
        link.emplace(options.linkPath, terminal.DevicePath());
    std::printf("%s\n", terminal.DevicePath().c_str());
    std::fflush(stdout);
    if (options.bus)
        Vk35Sim::BusPlayer(module, faults, terminal, stop, options.busPause, !options.quiet).Run();
    else
        Vk35Sim::LineServer(module, faults, terminal, stop, {options.pacing, !options.quiet}).Run();
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const Vk35Sim::ParsedOptions parsed = Vk35Sim::ParseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "vk35-sim: %s\n%sSee vk35-sim --help.\n", parsed.error.c_str(),
                     Vk35Sim::Synopsis().c_str());
        return UsageError;
    }
    if (parsed.options->help) {
        std::fputs(Vk35Sim::HelpText().c_str(), stdout);
        return 0;
    }
    try {
        return Serve(*parsed.options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vk35-sim: %s\n", error.what());
        return 1;
    }
}
