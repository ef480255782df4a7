// A device server's URL of any text, as a "Ports" line or a command line gives it: what the
// parser accepts, its own canonical URL parses to the same endpoint.
#include "rtuline/Endpoint.h"
#include "tests/fuzz/FuzzInput.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = RtuLine::ParseEndpoint(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.endpoint)
        return 0;
    const std::string url = parsed.endpoint->Url();
    const auto again = RtuLine::ParseEndpoint(url);
    FUZZ_REQUIRE(again.endpoint);
    FUZZ_REQUIRE(again.endpoint->transport == parsed.endpoint->transport);
    FUZZ_REQUIRE(again.endpoint->host == parsed.endpoint->host);
    FUZZ_REQUIRE(again.endpoint->port == parsed.endpoint->port);
    FUZZ_REQUIRE(again.endpoint->Url() == url);
    return 0;
}
