// A saved configuration file of any bytes: what is accepted, written and read again is the
// same configuration, and writes the same file.
#include "ctl/files/ConfigFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto loaded = Vk35Ctl::ConfigFromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // A file with a value the module would not take is refused whole, never written anywhere.
    if (!loaded.config || !loaded.refusals.empty())
        return 0;
    const QByteArray written = Vk35Ctl::ConfigToJson(*loaded.config);
    const auto again = Vk35Ctl::ConfigFromJson(written);
    FUZZ_REQUIRE(again.config && again.refusals.empty());
    FUZZ_REQUIRE(Vk35Ctl::ConfigToJson(*again.config) == written);
    return 0;
}
