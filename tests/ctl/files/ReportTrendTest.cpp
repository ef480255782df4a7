/*
 * Runs Thin on plain doubles, where a quiet NaN marks a fault: each case bounds the point count,
 * requires points in rising sample order, requires the named samples to survive with their values,
 * and expects fault indices listed apart from the points.
 */
#include "ctl/files/ReportTrend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Vk35Ctl;

namespace {

// NaN never equals itself, so every sample checked by value is a real number and faults are
// checked only by index.
constexpr double Fault = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(ReportTrend, ThinningKeepsEachStretchsExtremesInOrder)
{
    std::vector<double> spiky(10000, 50);
    spiky[4321] = 95.0;
    spiky[777] = 5.0;
    spiky[9000] = Fault;
    const std::vector<double> few{1.0, 3.0, Fault, 2.0};
    const struct {
        const char* name;
        std::vector<double> samples;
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
        // samples counts every input value, the fault included: 4, 10000 and 0.
        EXPECT_EQ(static_cast<std::size_t>(trend.samples), c.samples.size()) << c.name;
        EXPECT_LE(trend.points.size(), c.mostPoints) << c.name;
        EXPECT_TRUE(std::is_sorted(trend.points.begin(), trend.points.end(),
                                   [](const TrendPoint& a, const TrendPoint& b) { return a.sample < b.sample; }))
            << c.name;
        for (const int kept : c.mustKeep)
            EXPECT_TRUE(std::any_of(trend.points.begin(), trend.points.end(),
                                    [&](const TrendPoint& p) { return p.sample == kept && p.value == c.samples[kept]; }))
                << c.name << ": sample " << kept;
        EXPECT_EQ(trend.faults, c.faults) << c.name;
    }
}
