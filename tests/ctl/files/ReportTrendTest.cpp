#include "ctl/files/ReportTrend.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vk35Ctl;

namespace {

std::vector<RecordSample> Flat(int count, double value)
{
    return std::vector<RecordSample>(static_cast<std::size_t>(count), RecordSample{value, {}});
}

}  // namespace

TEST(ReportTrend, ThinningKeepsEachStretchsExtremesInOrder)
{
    std::vector<RecordSample> spiky = Flat(10000, 50);
    spiky[4321].value = 95.0;
    spiky[777].value = 5.0;
    spiky[9000] = {std::nullopt, QStringLiteral("开路")};
    const std::vector<RecordSample> few{{1.0, {}}, {3.0, {}}, {std::nullopt, QStringLiteral("超限")}, {2.0, {}}};
    const struct {
        const char* name;
        std::vector<RecordSample> samples;
        std::size_t mostPoints;
        std::vector<int> mustKeep;
        std::vector<int> faults;
    } cases[] = {
        {"a short run is kept whole", few, 3, {0, 1, 3}, {2}},
        {"a spike and a dip in a long run survive", spiky, 2 * TrendStretches, {777, 4321}, {9000}},
        {"no samples", {}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        const ThinnedTrend trend = Thin(c.samples);
        EXPECT_EQ(static_cast<std::size_t>(trend.samples), c.samples.size()) << c.name;
        EXPECT_LE(trend.points.size(), c.mostPoints) << c.name;
        EXPECT_TRUE(std::is_sorted(trend.points.begin(), trend.points.end(),
                                   [](const TrendPoint& a, const TrendPoint& b) { return a.sample < b.sample; }))
            << c.name;
        for (const int kept : c.mustKeep)
            EXPECT_TRUE(std::any_of(trend.points.begin(), trend.points.end(),
                                    [&](const TrendPoint& p) { return p.sample == kept && p.value == c.samples[kept].value; }))
                << c.name << ": sample " << kept;
        EXPECT_EQ(trend.faults, c.faults) << c.name;
    }
}
