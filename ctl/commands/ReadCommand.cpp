/*
 * Reads one or all sections of a module through a BlockReader and prints them together: measured
 * values, AD readings in three formats, and configuration. Each section reader returns a
 * SectionRead with the section, the held values no setting stands for, and an error text built
 * only when asked for. RunRead stops at the first failed section, so nothing is printed then. It
 * merges unheld values without duplicates and warns of them after the table.
 */
#include "ctl/commands/Commands.h"

#include "ctl/cli/ExitCodes.h"
#include "ctl/cli/Options.h"
#include "ctl/commands/ModuleOpening.h"
#include "ctl/files/Readout.h"
#include "ctl/module/ConfigTransfer.h"
#include "ctl/module/HeldValues.h"
#include "protocol/AdConversions.h"
#include "protocol/RegisterMap.h"

#include <algorithm>
#include <functional>

namespace Vk35Ctl {

namespace {

namespace Reg = RegisterMap::Register;
using RegisterMap::ChannelRegister;

// One section as read, the codes in it the module cannot hold, and why there is none.
struct SectionRead {
    std::optional<ReadSection> section;
    std::vector<UnheldValue> unheld;
    std::function<std::string()> why;
};

// Captures the link by pointer and reads LastError only when called, so the text is the link's
// error when the message is printed; the link must outlive the function.
std::function<std::string()> LinkError(BlockReader& reader)
{
    return [link = &reader.Link()] { return link->LastError(); };
}

SectionRead ReadValues(BlockReader& reader)
{
    // One block of ChannelCount holding registers from PhysicalValue, one per channel.
    const auto registers = reader.Link().Read(RegisterMap::Function::ReadHolding, Reg::PhysicalValue, RegisterMap::ChannelCount);
    if (!registers)
        return {std::nullopt, {}, LinkError(reader)};
    return {ValuesSection(*registers), {}, {}};
}

SectionRead ReadAd(BlockReader& reader)
{
    struct Format {
        AdConversions::Format format;
        std::uint8_t function;
        std::uint16_t base;
    };
    // Each format lives at its own base; Protocol2 is read as input registers, the other two as
    // holding registers.
    const Format formats[] = {
        {AdConversions::Format::Protocol1, RegisterMap::Function::ReadHolding, Reg::AdProtocol1},
        {AdConversions::Format::Protocol2, RegisterMap::Function::ReadInput, Reg::AdProtocol2},
        {AdConversions::Format::Nevra, RegisterMap::Function::ReadHolding, Reg::AdNevra},
    };
    // One register address per channel from a base, so every read names each channel's register
    // explicitly.
    const auto channels = [](std::uint16_t base) {
        std::vector<std::uint16_t> registers;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            registers.push_back(ChannelRegister(base, ch));
        return registers;
    };
    // Channel types are read first; a failure there ends the section with WhyUnread's text.
    const HeldRead types = ReadHeld(reader, RegisterMap::Function::ReadHolding, channels(Reg::AnalogType));
    if (!types.values)
        return {std::nullopt, {}, WhyUnread(reader, types)};
    std::vector<AdReading> readings(RegisterMap::ChannelCount);
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        readings[ch].analogType = types.values->at(ChannelRegister(Reg::AnalogType, ch));
    for (const Format& format : formats) {
        const auto raw = reader.Read(format.function, channels(format.base));
        if (!raw)
            return {std::nullopt, {}, LinkError(reader)};
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
            readings[ch].raw[static_cast<std::size_t>(format.format)] = raw->at(ChannelRegister(format.base, ch));
    }
    // Here the unheld values come only from the channel types.
    return {AdSection(readings), UnheldValues(*types.values), {}};
}

SectionRead ReadConfiguration(BlockReader& reader)
{
    ConfigReading reading = ReadConfig(reader);
    if (!reading.config)
        return {std::nullopt, {}, std::move(reading.why)};
    return {ConfigSection(*reading.config), UnheldValues(*reading.config), {}};
}

}  // namespace

int RunRead(const Invocation& run, Context& context)
{
    // With no second operand only the values are read; "all" reads every section in the table's
    // order.
    const std::string what = run.operands.size() > 1 ? run.operands[1] : "values";
    const auto module = OpenModule(run.operands[0], run, context);
    if (!module)
        return ExitCode::Communication;
    BlockReader blocks(module->link, run.Has(Verbose) ? &context.err : nullptr);
    using Reader = SectionRead (*)(BlockReader&);
    const std::pair<const char*, Reader> sections[] = {
        {"values", ReadValues}, {"ad", ReadAd}, {"config", ReadConfiguration}};
    std::vector<ReadSection> printed;
    std::vector<UnheldValue> unheld;
    // A word that matches none of the names reads nothing.
    for (const auto& [name, reader] : sections) {
        if (what != name && what != "all")
            continue;
        SectionRead read = reader(blocks);
        if (!read.section) {
            context.err << "vk35ctl: " << read.why() << "\n";
            return ExitCode::Communication;
        }
        printed.push_back(std::move(*read.section));
        for (const UnheldValue& value : read.unheld)
            if (std::find(unheld.begin(), unheld.end(), value) == unheld.end())
                unheld.push_back(value);
    }
    // Json wins when both Json and Csv are given.
    const ReadFormat format = run.Has(Json) ? ReadFormat::Json
                              : run.Has(Csv) ? ReadFormat::Csv
                                                 : ReadFormat::Text;
    PrintSections(printed, format, context.out);
    // Two whole reads brought each of these alike: the module holds them, and the user must
    // know it holds something no setting stands for.
    for (const UnheldValue& value : unheld)
        context.err << "vk35ctl: " << UnheldText(value) << "\n";
    // Differs, not a failure: the sections printed, but the module holds values that no setting
    // stands for.
    return unheld.empty() ? ExitCode::Done : ExitCode::Differs;
}

}  // namespace Vk35Ctl
