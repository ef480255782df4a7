// A commissioning record of any bytes, as the report reads a folder: what is accepted,
// written and read again is the same record.
#include "ctl/files/Record.h"
#include "tests/fuzz/FuzzInput.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const auto record = Vk35Ctl::RecordFromJson(document.object());
    if (!record)
        return 0;
    const QJsonObject written = Vk35Ctl::RecordToJson(*record);
    const auto again = Vk35Ctl::RecordFromJson(written);
    FUZZ_REQUIRE(again);
    FUZZ_REQUIRE(Vk35Ctl::RecordToJson(*again) == written);
    return 0;
}
