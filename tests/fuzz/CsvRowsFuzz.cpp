// commissioning.csv of any bytes: each row read, written as a line and read again, is the
// same row.
#include "ctl/files/CsvFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto rows = Vk35Ctl::CsvRows(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const auto& row : rows) {
        std::vector<std::string> fields;
        for (const QString& field : row)
            fields.push_back(field.toStdString());
        // As a row is appended: after a first line (at the start of a file a leading U+FEFF
        // would be read as the byte-order mark), ended by a line break.
        const auto again = Vk35Ctl::CsvRows("first\n" + QByteArray::fromStdString(Vk35Ctl::CsvLine(fields)) + "\n");
        FUZZ_REQUIRE(again.size() == 2 && again.back() == row);
    }
    return 0;
}
