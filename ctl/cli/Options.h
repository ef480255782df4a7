#pragma once

#include "ctl/cli/CommandLine.h"
#include "ctl/module/Expectations.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vk35Ctl {

// "COM5" -> 5; nothing for anything that is not COM1 to COM100.
std::optional<int> PortNumber(std::string_view text);

// "1-16" or "1,3,8-10": the numbers in order, each within [low, high]; nothing when malformed.
std::optional<std::vector<int>> NumberList(std::string_view text, int low, int high);

// The module's baud rates that a list names; nothing when one is not the module's.
std::optional<std::vector<unsigned>> RateList(std::string_view text);

// "300, 600, ..., 115200": the module's rates, joined.
std::string RatesText(std::string_view separator);

// How each option reads its text: the refusal, empty when taken.
std::string ReadBaud(std::string_view text, unsigned& baud);
std::string ReadStopBits(std::string_view text, int& stopBits);
std::string ReadParity(std::string_view text, char& parity);
std::string ReadAddress(std::string_view text, std::uint8_t& station);
std::string ReadTimeoutMargin(std::string_view text, std::chrono::milliseconds& margin);
std::string ReadRetries(std::string_view text, int& retries);
std::string ReadPorts(std::string_view text, std::vector<int>& ports);
std::string ReadRates(std::string_view text, std::vector<unsigned>& rates);
std::string ReadAddresses(std::string_view text, std::vector<int>& stations);
std::string ReadStations(std::string_view text, std::vector<int>& stations);
std::string ReadStation(std::string_view text, int& station);
std::string ReadRenumber(std::string_view text, int& station);
std::string ReadSamples(std::string_view text, int& samples);
std::string ReadExpectation(std::string_view text, Expectations& expectations);
std::string ReadInterval(std::string_view text, double& seconds);
std::string ReadCount(std::string_view text, long& count);
std::string ReadMaxFailures(std::string_view text, long& count);
std::string ReadReads(std::string_view text, int& reads);
std::string ReadText(std::string_view text, std::string& value);

// The line a module is reached on; the parser carries them into the invocation's line.
inline constexpr Option<unsigned> Baud{"--baud", ReadBaud};
inline constexpr Option<int> StopBits{"--stop", ReadStopBits};
inline constexpr Option<char> Parity{"--parity", ReadParity};
inline constexpr Option<std::uint8_t> Address{"--address", ReadAddress};
inline constexpr Option<std::chrono::milliseconds> TimeoutMargin{"--timeout-margin", ReadTimeoutMargin};
inline constexpr Option<int> Retries{"--retries", ReadRetries};

// What a search goes through.
inline constexpr Option<std::vector<int>> Ports{"--ports", ReadPorts};
inline constexpr Option<std::vector<unsigned>> Rates{"--rates", ReadRates};
inline constexpr Option<std::vector<int>> Addresses{"--addresses", ReadAddresses};

// How a command prints and how much it tells.
inline constexpr Flag Json{"--json"};
inline constexpr Flag Csv{"--csv"};
inline constexpr Flag Verbose{"-v"};
inline constexpr Option<std::string> OutputFile{"-o", ReadText};
inline constexpr Option<std::string> CsvLog{"--csv", ReadText};

inline constexpr Flag DryRun{"--dry-run"};
inline constexpr Option<double> Interval{"--interval", ReadInterval};
inline constexpr Option<long> Count{"--count", ReadCount};
inline constexpr Option<long> MaxFailures{"--max-failures", ReadMaxFailures};
// A watch waits out a lost port and goes on when the same module is behind it again.
inline constexpr Flag Reopen{"--reopen"};
inline constexpr Option<int> Reads{"--reads", ReadReads};
inline constexpr Flag Force{"--force"};
inline constexpr Flag Raw{"--raw"};
// A device server's serial side will be set by hand to the settings a module is given.
inline constexpr Flag GatewayFollows{"--gateway-follows"};

// Commissioning.
inline constexpr Option<int> Station{"--station", ReadStation};
inline constexpr Option<std::vector<int>> Stations{"--stations", ReadStations};
inline constexpr Option<int> Renumber{"--renumber", ReadRenumber};
inline constexpr Option<int> Samples{"--samples", ReadSamples};
inline constexpr Option<Expectations> Expect{"--expect", ReadExpectation};
inline constexpr Option<std::string> RecordsFolder{"--records", ReadText};
inline constexpr Option<std::string> OperatorName{"--operator", ReadText};
inline constexpr Flag Batch{"--batch"};
inline constexpr Flag NewModule{"--new-module"};

}  // namespace Vk35Ctl
