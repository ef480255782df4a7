#include "ctl/commands/ReadCommand.h"

#include "ctl/commands/Options.h"

#include "ctl/module/ConfigTransfer.h"
#include "ctl/commands/ExitCodes.h"
#include "ctl/commands/ModuleOpening.h"
#include "ctl/files/Table.h"
#include "protocol/RegisterMap.h"

#include "protocol/AdConversions.h"
#include "protocol/ReplyValues.h"

#include <iterator>
#include <map>

namespace Vk35Ctl {

namespace {

namespace Reg = RegisterMap::Register;
using RegisterMap::ChannelRegister;

std::string ChannelName(int ch)
{
    return "CH" + std::to_string(ch + 1);
}

std::optional<Table> ReadValues(BlockReader& reader)
{
    const auto registers = reader.Link().Read(RegisterMap::Function::ReadHolding, Reg::PhysicalValue, RegisterMap::ChannelCount);
    if (!registers)
        return std::nullopt;
    Table table{"values", {"CHANNEL", "VALUE"}, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        table.rows.push_back({ChannelName(ch), ReplyValues::MeasurementText(static_cast<std::int16_t>((*registers)[ch]))});
    return table;
}

std::optional<Table> ReadAd(BlockReader& reader)
{
    struct Format {
        AdConversions::Format format;
        std::uint8_t function;
        std::uint16_t base;
    };
    const Format formats[] = {
        {AdConversions::Format::Protocol1, RegisterMap::Function::ReadHolding, Reg::AdProtocol1},
        {AdConversions::Format::Protocol2, RegisterMap::Function::ReadInput, Reg::AdProtocol2},
        {AdConversions::Format::Nevra, RegisterMap::Function::ReadHolding, Reg::AdNevra},
    };
    const auto channels = [](std::uint16_t base) {
        std::vector<std::uint16_t> registers;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            registers.push_back(ChannelRegister(base, ch));
        return registers;
    };
    const auto types = reader.Read(RegisterMap::Function::ReadHolding, channels(Reg::AnalogType));
    if (!types)
        return std::nullopt;
    std::vector<std::map<std::uint16_t, std::uint16_t>> raws;
    for (const Format& format : formats) {
        auto raw = reader.Read(format.function, channels(format.base));
        if (!raw)
            return std::nullopt;
        raws.push_back(std::move(*raw));
    }
    Table table{"ad", {"CHANNEL", "TYPE", "协议1", "协议1 VALUE", "协议2", "协议2 VALUE", "NEVRA协议", "NEVRA协议 VALUE"}, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
        const std::uint16_t type = types->at(ChannelRegister(Reg::AnalogType, ch));
        std::vector<std::string> row{ChannelName(ch), ValueText(Shape::AnalogType, type)};
        std::int16_t analogPosition = -1;
        RegisterMap::Analog_type_to_ListIndex(static_cast<std::uint8_t>(type), analogPosition);
        for (std::size_t f = 0; f < std::size(formats); ++f) {
            const std::uint16_t raw = raws[f].at(ChannelRegister(formats[f].base, ch));
            row.push_back(std::to_string(raw));
            // A type outside the module's list converts to nothing, as the window's "---".
            row.push_back(AdConversions::ValueText(formats[f].format, raw, analogPosition).value_or("---"));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// A field as the window's box shows it: tenths as the number they stand for.
std::vector<std::string> ConfigRow(const ConfigField& field, std::uint16_t value)
{
    const bool tenths = field.shape == Shape::Limit || field.shape == Shape::Calibration;
    std::string name = field.name;
    if (const auto suffix = name.find("_tenths"); suffix != std::string::npos)
        name.erase(suffix);
    return {name, tenths ? ReplyValues::TenthsText(static_cast<std::int16_t>(value)) : ValueText(field.shape, value)};
}

std::optional<Table> ReadConfiguration(BlockReader& reader)
{
    const auto config = ReadConfig(reader);
    if (!config)
        return std::nullopt;
    Table table{"config", {"FIELD", "VALUE"}, {}};
    table.rows.push_back({"id", std::to_string(*config->id)});
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        table.rows.push_back(ConfigRow(fields[i], config->values[i]));
    return table;
}

}  // namespace

int RunRead(const Invocation& run, Context& context)
{
    const std::string what = run.operands.size() > 1 ? run.operands[1] : "values";
    const auto module = OpenModule(run.operands[0], run, context);
    if (!module)
        return ExitCode::Communication;
    ModuleLink& link = module->link;
    BlockReader blocks(link, run.Has(Verbose) ? &context.err : nullptr);
    using Reader = std::optional<Table> (*)(BlockReader&);
    const std::pair<const char*, Reader> sections[] = {
        {"values", ReadValues}, {"ad", ReadAd}, {"config", ReadConfiguration}};
    std::vector<Table> tables;
    for (const auto& [name, reader] : sections) {
        if (what != name && what != "all")
            continue;
        auto table = reader(blocks);
        if (!table) {
            context.err << "vk35ctl: " << link.LastError() << "\n";
            return ExitCode::Communication;
        }
        tables.push_back(std::move(*table));
    }
    const TableFormat format = run.Has(Json) ? TableFormat::Json
                               : run.Has(Csv)  ? TableFormat::Csv
                                               : TableFormat::Text;
    PrintTables(tables, format, context.out);
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
