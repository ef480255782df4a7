/*
 * Finds configuration registers whose codes fall outside their field's range, and reads register
 * sets whole. It repeats the read while such codes appear, so that a reply garbled past its CRC is
 * not believed. ReadHeld reports a failed read and a disagreement apart, and WhyUnread turns that
 * into a message built only when it is asked for.
 */
#include "ctl/module/HeldValues.h"

#include "ctl/module/ConfigFields.h"
#include "ctl/text/Tr.h"

namespace Vk35Ctl {

namespace {

constexpr int MostWholeReads = 3;

}  // namespace

std::vector<UnheldValue> UnheldValues(const std::map<std::uint16_t, std::uint16_t>& registers)
{
    std::vector<UnheldValue> unheld;
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto found = registers.find(fields[i].reg);
        // Registers missing from the map are skipped; extra ones, such as the ID, match no field
        // and are ignored.
        if (found != registers.end() && !InRange(fields[i].shape, found->second))
            unheld.push_back({i, found->second});
    }
    return unheld;
}

std::vector<UnheldValue> UnheldValues(const ModuleConfig& config)
{
    std::vector<UnheldValue> unheld;
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!InRange(fields[i].shape, config.values.at(i)))
            unheld.push_back({i, config.values[i]});
    return unheld;
}

std::string UnheldText(const UnheldValue& unheld)
{
    const ConfigField& field = ConfigFields().at(unheld.field);
    return field.name + ": " + ShownValue(field.shape, unheld.code);
}

HeldRead ReadHeld(BlockReader& reader, std::uint8_t function, const std::vector<std::uint16_t>& registers)
{
    auto values = reader.Read(function, registers);
    // With no out-of-range code, the first read is taken as it is; a failed first read gives
    // nothing with `disagreed` false.
    if (!values || UnheldValues(*values).empty())
        return {std::move(values), false};
    // The whole maps are compared. Reads A, B, B give B; reads A, B, C give nothing, with
    // `disagreed` set.
    for (int read = 1; read < MostWholeReads; ++read) {
        auto again = reader.Read(function, registers);
        // `disagreed` is left false, so WhyUnread reports the link's own error.
        if (!again)
            return {};
        if (*again == *values)
            return {std::move(again), false};
        values = std::move(again);
    }
    return {std::nullopt, true};
}

std::function<std::string()> WhyUnread(BlockReader& reader, const HeldRead& read)
{
    // The lambdas hold a pointer, so the link must outlive them; the text is built in the language
    // current when they are called.
    ModuleLink* link = &reader.Link();
    if (!read.disagreed)
        return [link] { return link->LastError(); };
    return [link] {
        return Tr("config", "two whole reads of %1 disagree, so neither can be trusted; check the line with vk35ctl "
                            "doctor")
            .arg(DescribeAddress(link->Address()))
            .str();
    };
}

}  // namespace Vk35Ctl
