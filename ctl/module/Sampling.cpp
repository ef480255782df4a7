#include "ctl/module/Sampling.h"

#include "ctl/text/Tr.h"
#include "protocol/AdConversions.h"
#include "protocol/ReplyValues.h"

#include <algorithm>
#include <cstdio>

namespace Vk35Ctl {

namespace {

namespace Reg = RegisterMap::Register;

constexpr double TenthsPerUnit = 10.0;
constexpr std::uint16_t Enabled = 1;

const std::array<std::string, 3> StatusTexts{"开路", "超限", "短路"};

bool IsLiveZero(std::uint16_t analogTypeCode)
{
    std::int16_t position = -1;
    RegisterMap::Analog_type_to_ListIndex(static_cast<std::uint8_t>(analogTypeCode), position);
    return position == RegisterMap::AnalogPosition::V1to5 || position == RegisterMap::AnalogPosition::V2to10
           || position == RegisterMap::AnalogPosition::MA4to20;
}

std::string Shown(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

Check StatusCheck(const std::vector<Reading>& readings)
{
    std::vector<std::pair<std::string, int>> faults;
    for (const Reading& reading : readings) {
        if (reading.value)
            continue;
        auto found = std::find_if(faults.begin(), faults.end(), [&](const auto& f) { return f.first == reading.text; });
        if (found == faults.end())
            faults.emplace_back(reading.text, 1);
        else
            ++found->second;
    }
    const int samples = static_cast<int>(readings.size());
    if (faults.empty())
        return {"status", true, InBoth([&] { return Tr("checks", "no fault in %n sample(s)", nullptr, samples).str(); })};
    return {"status", false, InBoth([&] {
                std::string detail;
                for (const auto& [text, times] : faults)
                    detail += (detail.empty() ? "" : ", ")
                              + Tr("checks", "%1 in %2 of %n sample(s)", nullptr, samples).arg(text).arg(times).str();
                return detail;
            })};
}

// The values' span, or nothing when no sample holds one.
std::optional<std::pair<double, double>> Span(const std::vector<Reading>& readings)
{
    std::optional<std::pair<double, double>> span;
    for (const Reading& reading : readings) {
        if (!reading.value)
            continue;
        if (!span)
            span = std::pair{*reading.value, *reading.value};
        span->first = std::min(span->first, *reading.value);
        span->second = std::max(span->second, *reading.value);
    }
    return span;
}

Check RangeCheck(const std::optional<std::pair<double, double>>& span, double lower, double upper)
{
    const double low = std::min(lower, upper);
    const double high = std::max(lower, upper);
    const std::string range = Shown(low) + ".." + Shown(high);
    if (!span)
        return {"range", false, InBoth([&] { return Tr("checks", "no value read, range %1").arg(range).str(); })};
    const std::string read = Shown(span->first) + ".." + Shown(span->second);
    const bool inside = span->first >= low && span->second <= high;
    return {"range", inside, InBoth([&] {
                return (inside ? Tr("checks", "read %1 within %2") : Tr("checks", "read %1 outside %2"))
                    .arg(read)
                    .arg(range)
                    .str();
            })};
}

Check ExpectedCheck(const std::optional<std::pair<double, double>>& span, const Expectation& expected)
{
    const std::string reference = ExpectationText(expected);
    if (!span)
        return {"expected", false,
                InBoth([&] { return Tr("checks", "no value read, expected %1").arg(reference).str(); })};
    const std::string read = Shown(span->first) + ".." + Shown(span->second);
    const bool holds = expected.Holds(span->first) && expected.Holds(span->second);
    return {"expected", holds,
            InBoth([&] { return Tr("checks", "read %1, expected %2").arg(read).arg(reference).str(); })};
}

}  // namespace

std::optional<ChannelReadings> TakeSamples(ModuleLink& link, const ModuleConfig& config, int count,
                                           const std::function<bool(int taken)>& onSample)
{
    // The fault codes come only in the scaled AD format, and only for the live-zero types.
    bool anyLiveZero = false;
    std::array<std::uint16_t, RegisterMap::ChannelCount> types{};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
        types[ch] = config.ValueOf(RegisterMap::ChannelRegister(Reg::AnalogType, ch));
        anyLiveZero = anyLiveZero || (SettingsOf(config, ch).enabled && IsLiveZero(types[ch]));
    }
    ChannelReadings readings;
    for (int taken = 1; taken <= count; ++taken) {
        const auto values = link.Read(RegisterMap::Function::ReadHolding, Reg::PhysicalValue, RegisterMap::ChannelCount);
        if (!values)
            return std::nullopt;
        std::optional<std::vector<std::uint16_t>> scaled;
        if (anyLiveZero && !(scaled = link.Read(RegisterMap::Function::ReadHolding, Reg::AdNevra,
                                                RegisterMap::ChannelCount)))
            return std::nullopt;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            const auto tenths = static_cast<std::int16_t>((*values)[ch]);
            Reading reading{ReplyValues::MeasurementText(tenths), tenths / TenthsPerUnit};
            if ((*values)[ch] == static_cast<std::uint16_t>(RegisterMap::MeasurementError))
                reading.value.reset();
            if (scaled && IsLiveZero(types[ch])) {
                std::int16_t analogPosition = -1;
                RegisterMap::Analog_type_to_ListIndex(static_cast<std::uint8_t>(types[ch]), analogPosition);
                const std::string status =
                    AdConversions::ValueText(AdConversions::Format::Nevra, (*scaled)[ch], analogPosition).value_or("");
                if (std::find(StatusTexts.begin(), StatusTexts.end(), status) != StatusTexts.end())
                    reading = {status, std::nullopt};
            }
            readings[ch].push_back(std::move(reading));
        }
        if (!onSample(taken))
            break;
    }
    return readings;
}

ChannelProof ProveChannel(const std::vector<Reading>& readings, bool enabled, double lower, double upper,
                          const std::optional<Expectation>& expected)
{
    ChannelProof proof;
    if (!enabled)
        return proof;
    const auto span = Span(readings);
    proof.checks.push_back(StatusCheck(readings));
    proof.checks.push_back(RangeCheck(span, lower, upper));
    if (expected)
        proof.checks.push_back(ExpectedCheck(span, *expected));
    const bool passed = !readings.empty()
                        && std::all_of(proof.checks.begin(), proof.checks.end(), [](const Check& c) { return c.passed; });
    proof.verdict = passed ? ChannelVerdict::Pass : ChannelVerdict::Fail;
    return proof;
}

ChannelSettings SettingsOf(const ModuleConfig& config, int channel)
{
    const auto tenths = [&](std::uint16_t base) {
        return static_cast<std::int16_t>(config.ValueOf(RegisterMap::ChannelRegister(base, channel))) / TenthsPerUnit;
    };
    return {config.ValueOf(RegisterMap::ChannelRegister(Reg::InputEnable, channel)) == Enabled,
            tenths(Reg::LowerLimit), tenths(Reg::UpperLimit)};
}

std::string CheckName(const std::string& what)
{
    if (what == "status")
        return Tr("checks", "status");
    if (what == "range")
        return Tr("checks", "range");
    if (what == "expected")
        return Tr("checks", "expected");
    return what;
}

std::string VerdictText(ChannelVerdict verdict)
{
    switch (verdict) {
    case ChannelVerdict::Pass: return "PASS";
    case ChannelVerdict::Fail: return "FAIL";
    case ChannelVerdict::Disabled: return "DISABLED";
    }
    return {};
}

}  // namespace Vk35Ctl
