#include "ctl/commands/ReadCommand.h"

#include "ctl/commands/Options.h"

#include "ctl/module/ConfigTransfer.h"
#include "ctl/commands/ExitCodes.h"
#include "ctl/commands/ModuleOpening.h"
#include "ctl/files/Readout.h"
#include "protocol/AdConversions.h"
#include "protocol/RegisterMap.h"

namespace Vk35Ctl {

namespace {

namespace Reg = RegisterMap::Register;
using RegisterMap::ChannelRegister;

std::optional<ReadSection> ReadValues(BlockReader& reader)
{
    const auto registers = reader.Link().Read(RegisterMap::Function::ReadHolding, Reg::PhysicalValue, RegisterMap::ChannelCount);
    if (!registers)
        return std::nullopt;
    return ValuesSection(*registers);
}

std::optional<ReadSection> ReadAd(BlockReader& reader)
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
    std::vector<AdReading> readings(RegisterMap::ChannelCount);
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        readings[ch].analogType = types->at(ChannelRegister(Reg::AnalogType, ch));
    for (const Format& format : formats) {
        const auto raw = reader.Read(format.function, channels(format.base));
        if (!raw)
            return std::nullopt;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            readings[ch].raw[static_cast<std::size_t>(format.format)] = raw->at(ChannelRegister(format.base, ch));
    }
    return AdSection(readings);
}

std::optional<ReadSection> ReadConfiguration(BlockReader& reader)
{
    const auto config = ReadConfig(reader);
    if (!config)
        return std::nullopt;
    return ConfigSection(*config);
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
    using Reader = std::optional<ReadSection> (*)(BlockReader&);
    const std::pair<const char*, Reader> sections[] = {
        {"values", ReadValues}, {"ad", ReadAd}, {"config", ReadConfiguration}};
    std::vector<ReadSection> printed;
    for (const auto& [name, reader] : sections) {
        if (what != name && what != "all")
            continue;
        auto section = reader(blocks);
        if (!section) {
            context.err << "vk35ctl: " << link.LastError() << "\n";
            return ExitCode::Communication;
        }
        printed.push_back(std::move(*section));
    }
    const ReadFormat format = run.Has(Json) ? ReadFormat::Json
                              : run.Has(Csv) ? ReadFormat::Csv
                                                 : ReadFormat::Text;
    PrintSections(printed, format, context.out);
    return ExitCode::Done;
}

}  // namespace Vk35Ctl
