/*
 * Writes seven commissioning records for five modules into a temporary folder, indexes them, and
 * checks three views built in turn on one another: per-module histories from ModulesOf,
 * per-station holders from StationsOf, and the JSON from SummaryJson.
 */
#include "ctl/files/RecordIndex.h"
#include "ctl/files/ReportSummary.h"
#include "tests/ctl/files/RecordFixture.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vk35Ctl;

TEST(ReportSummary, EachStationHasTheModuleOfItsLastPassAndConflictsShow)
{
    QTemporaryDir dir;
    using RecordFixture::Module;
    // 100 and 200 both passed at station 11 and were not moved since: both answer there.
    // 300 failed at 12, then passed there. 400 passed at 13 and later failed at 14.
    for (const RecordFixture::ModuleRun& run : {Module(100, "2026-12-14T01:00:00.000Z", 11, "PASS"),
                             Module(200, "2026-12-14T02:00:00.000Z", 11, "PASS"),
                             Module(300, "2026-12-14T03:00:00.000Z", 12, "FAIL"),
                             Module(300, "2026-12-14T04:00:00.000Z", 12, "PASS"),
                             Module(400, "2026-12-14T05:00:00.000Z", 13, "PASS"),
                             Module(400, "2026-12-14T06:00:00.000Z", 14, "FAIL"),
                             Module(500, "2026-12-14T07:00:00.000Z", 15, "STOPPED")})
        ASSERT_FALSE(RecordFixture::Write(dir.path(), run).isEmpty());
    const RecordIndex index = IndexRecords(dir.path());
    ASSERT_EQ(index.records.size(), 7u);
    // Five ids across seven records: 300 and 400 ran twice, so each history holds two records, and
    // Latest is expected to be the later run, the 04:00 PASS for 300 and the 06:00 FAIL for 400.
    const std::vector<ModuleHistory> modules = ModulesOf(index);
    ASSERT_EQ(modules.size(), 5u);
    const auto module = [&](int id) {
        return *std::find_if(modules.begin(), modules.end(), [&](const ModuleHistory& m) { return m.id == id; });
    };
    EXPECT_EQ(module(300).records.size(), 2u);
    EXPECT_EQ(module(300).Latest().result, "PASS");
    EXPECT_EQ(module(400).Latest().result, "FAIL");

    // Stations 14 and 15 never saw a pass, which leaves 11, 12 and 13 in rising order; at 11 the
    // later pass, 200 at 02:00, holds the station and 100 becomes its conflict.
    const std::vector<StationHolder> stations = StationsOf(modules);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].station, 11);
    EXPECT_EQ(stations[0].pass->id, 200);
    ASSERT_EQ(stations[0].conflicts.size(), 1u);
    EXPECT_EQ(stations[0].conflicts[0]->id, 100);
    EXPECT_EQ(stations[1].station, 12);
    EXPECT_EQ(stations[1].pass->id, 300);
    EXPECT_TRUE(stations[1].conflicts.empty());
    // At 12 nothing is newer than 300's pass, so latest stays null; at 13 it points to 400's later
    // FAIL at station 14.
    EXPECT_EQ(stations[1].latest, nullptr);
    EXPECT_EQ(stations[2].station, 13);
    ASSERT_NE(stations[2].latest, nullptr);
    EXPECT_EQ(stations[2].latest->station, 14);

    const QJsonObject json = SummaryJson(index);
    // "modules" counts the seven records rather than the five ids, and "passed" counts the four
    // PASS records.
    EXPECT_EQ(json["modules"].toInt(), 7);
    EXPECT_EQ(json["passed"].toInt(), 4);
    EXPECT_EQ(json["by_id"].toArray().size(), 5);
    EXPECT_EQ(json["stations"].toArray()[0].toObject()["conflicts"].toArray(), QJsonArray{100});
}
