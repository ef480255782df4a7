/*
 * Checks SearchPorts on one fake port by the reads it asks for at each rate. ModuleAtRate answers
 * only when opened at its own rate, and it logs every read with the rate the line was opened at.
 * This shows that the search asks for the station and the ID in one four-register read, steps
 * through ModuleLine::SearchOrder until a rate answers, and falls back to single reads when the
 * module refuses the run.
 */
#include "ctl/module/PortSearch.h"
#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

using AskedRead = std::tuple<unsigned, std::uint16_t, std::uint16_t>;  // rate, first register, count

// A module that answers at one rate only; every read the search makes is kept, at its rate.
class ModuleAtRate : public FakeModbusMaster {
public:
    ModuleAtRate(unsigned rate, std::vector<AskedRead>& log) : m_rate(rate), m_log(log)
    {
        // Station 7 and ID 4711 are what the found module must report; the module stores baud code
        // 5.
        registers = {{Reg::StationAddress, 7}, {Reg::ModuleBaudRate, 5}, {Reg::ModuleTemperature, 250},
                     {Reg::RandomId, 4711}};
    }

    std::string Open(const std::string& device, const Line& line) override
    {
        // Kept so that Read knows the rate the search opened the port at.
        m_line = line;
        return FakeModbusMaster::Open(device, line);
    }

    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override
    {
        // Logged before the rate check, so reads that get no reply are counted too.
        m_log.emplace_back(m_line.baud, first, count);
        if (m_line.baud != m_rate)
            return {Failure::NoReply};
        return FakeModbusMaster::Read(station, function, first, count, values);
    }

private:
    unsigned m_rate;
    std::vector<AskedRead>& m_log;
    Line m_line;
};

}  // namespace

TEST(SearchPorts, AskForTheStationAndTheIdInOneReadAtEachRateUntilOneAnswers)
{
    constexpr unsigned Nowhere = 0;
    const std::vector<unsigned> rates = ModuleLine::SearchOrder();
    std::vector<AskedRead> everyRate;
    for (const unsigned rate : rates)
        everyRate.emplace_back(rate, Reg::StationAddress, 4);
    // In the second case 115200 is asked right after 9600, so in SearchOrder it comes second.
    const struct {
        const char* name;
        unsigned rate;
        bool refusesRuns;
        std::vector<AskedRead> reads;
    } cases[] = {
        {"a factory module: one read", 9600, false, {{9600, Reg::StationAddress, 4}}},
        {"a module at 115200 after the factory rate's one read", 115200, false,
         {{9600, Reg::StationAddress, 4}, {115200, Reg::StationAddress, 4}}},
        {"a module that refuses the run: the station and the ID each on their own", 9600, true,
         {{9600, Reg::StationAddress, 4}, {9600, Reg::StationAddress, 1}, {9600, Reg::RandomId, 1}}},
        {"a silent port: one read at each rate", Nowhere, false, everyRate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AskedRead> reads;
        const SearchPlan plan{{1}, rates, {}, {9600, 1, 'N'}};
        // Each opening of the port gets a new ModuleAtRate from the factory, and all of them write
        // into the one log. The port name function returns "fake" for any port.
        const SearchResult result = SearchPorts(plan, [](int) { return std::string("fake"); }, [&] {
            auto module = std::make_unique<ModuleAtRate>(c.rate, reads);
            if (c.refusesRuns)
                module->blockAnswer = Outcome{Failure::Exception, FakeModbusMaster::IllegalDataAddress};
            return module;
        });

        EXPECT_EQ(reads, c.reads);
        if (c.rate == Nowhere) {
            EXPECT_TRUE(result.modules.empty());
            continue;
        }
        ASSERT_EQ(result.modules.size(), 1u);
        // The found module reports the rate it answered at, with the station and ID read from its
        // registers.
        EXPECT_EQ(result.modules[0].baud, c.rate);
        EXPECT_EQ(result.modules[0].station, 7);
        EXPECT_EQ(result.modules[0].id, 4711);
    }
}
