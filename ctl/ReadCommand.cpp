#include "Commands.h"

#include "ConfigTransfer.h"
#include "ExitCodes.h"
#include "ModuleOpening.h"
#include "RegisterMap.h"
#include "Table.h"
#include "WindowTexts.h"

namespace Vk35Ctl {

namespace {

namespace Reg = RegisterMap::Register;
namespace Kind = RegisterMap::Kind;
using RegisterMap::ChannelRegister;

std::string ChannelName(int ch)
{
    return "CH" + std::to_string(ch + 1);
}

std::optional<Table> ReadValues(ModuleLink& link)
{
    const auto registers = link.Read(RegisterMap::Function::ReadHolding, Reg::PhysicalValue, RegisterMap::ChannelCount);
    if (!registers)
        return std::nullopt;
    const auto texts = WindowTexts::ChannelValues(*registers);
    Table table{"values", {"CHANNEL", "VALUE"}, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        table.rows.push_back({ChannelName(ch), texts[ch]});
    return table;
}

std::optional<Table> ReadAd(ModuleLink& link)
{
    struct Format {
        int kind;
        std::uint8_t function;
        std::uint16_t base;
    };
    const Format formats[] = {
        {Kind::AdProtocol1, RegisterMap::Function::ReadHolding, Reg::AdProtocol1},
        {Kind::AdProtocol2, RegisterMap::Function::ReadInput, Reg::AdProtocol2},
        {Kind::AdNevra, RegisterMap::Function::ReadHolding, Reg::AdNevra},
    };
    Table table{"ad", {"CHANNEL", "TYPE", "协议1", "协议1 VALUE", "协议2", "协议2 VALUE", "NEVRA协议", "NEVRA协议 VALUE"}, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
        const auto type = link.ReadOne(ChannelRegister(Reg::AnalogType, ch));
        if (!type)
            return std::nullopt;
        std::vector<std::string> row{ChannelName(ch), ValueText(Shape::AnalogType, *type)};
        for (const Format& format : formats) {
            const auto raw = link.Read(format.function, ChannelRegister(format.base, ch), 1);
            if (!raw)
                return std::nullopt;
            const auto texts = WindowTexts::Ad(format.kind, raw->front(), static_cast<std::uint8_t>(*type));
            row.push_back(texts.raw);
            row.push_back(texts.value);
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
    return {name, tenths ? WindowTexts::Tenths(value) : ValueText(field.shape, value)};
}

std::optional<Table> ReadConfiguration(ModuleLink& link)
{
    const auto config = ReadConfig(link);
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
    using Reader = std::optional<Table> (*)(ModuleLink&);
    const std::pair<const char*, Reader> sections[] = {
        {"values", ReadValues}, {"ad", ReadAd}, {"config", ReadConfiguration}};
    std::vector<Table> tables;
    for (const auto& [name, reader] : sections) {
        if (what != name && what != "all")
            continue;
        auto table = reader(link);
        if (!table) {
            context.err << "vk35ctl: " << link.LastError() << "\n";
            return ExitCode::Communication;
        }
        tables.push_back(std::move(*table));
    }
    const TableFormat format = run.Has("--json") ? TableFormat::Json
                               : run.Has("--csv") ? TableFormat::Csv
                                                  : TableFormat::Text;
    PrintTables(tables, format, context.out);
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
