#include "codec/AdapterEcho.h"

#include <algorithm>
#include <cstdint>

namespace Module1 {

namespace {

constexpr std::size_t FunctionPosition = 1;
constexpr std::uint8_t ReadHoldingRegisters = 0x03;
constexpr std::uint8_t ReadInputRegisters = 0x04;

bool StartsWith(const Bytes& received, const Bytes& request)
{
    return !request.empty() && received.size() >= request.size()
           && std::equal(request.begin(), request.end(), received.begin());
}

}  // namespace

Bytes AfterEcho(const Bytes& received, const Bytes& request)
{
    if (StartsWith(received, request))
        return Bytes(received.begin() + static_cast<std::ptrdiff_t>(request.size()), received.end());
    return received;
}

bool ShowsEcho(const Bytes& received, const Bytes& request)
{
    if (request.size() <= FunctionPosition)
        return false;
    const std::uint8_t function = request[FunctionPosition];
    return (function == ReadHoldingRegisters || function == ReadInputRegisters) && received.size() > request.size()
           && StartsWith(received, request);
}

}  // namespace Module1
