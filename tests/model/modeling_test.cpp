/*
 * Tests RunModeling through ModelRun: a default run's tables, statistics and chart calls,
 * repeatability by seed, refusal of bad inputs, use of the network passed in, a run that fails
 * part way through, and a workspace that carries nothing between runs. Every refusal must leave
 * the model, the chart sink and the generator untouched, and is checked against substrings of its
 * message. ClampRepairSpeed's bounds and ModelState's defaults are tested last.
 */
#include "model/modeling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "core/exception.h"
#include "model/paths.h"
#include "model/random.h"
#include "model/statistics.h"
#include "tests/model/model_run.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/recording_chart_sink.h"

using namespace velmira;

namespace {

using ::testing::HasSubstr;

TEST(RunModeling, DefaultRunFillsTablesStatisticsAndChart)
{
    ModelState s;
    ModelRun run;
    const NetworkDescription network = DefaultNetwork();
    const RunSummary summary = run(s, network);
    const RecordingChartSink& sink = run.sink;
    // From node 0 to node 8 the default network has 67 paths over 27 elements, 17 of them links.
    EXPECT_EQ(summary.path_count, 67);
    EXPECT_EQ(summary.element_count, 27);
    EXPECT_EQ(summary.link_count, 17);
    EXPECT_GT(summary.event_count, 6000u);
    EXPECT_EQ(PathCount(s.path_table), 67);
    // The row after the last path is empty, and the backup copy equals the path table.
    EXPECT_TRUE(RowIsEmpty(s.path_table, 67));
    EXPECT_TRUE(SameTable(s.path_table, s.path_backup));
    EXPECT_TRUE(SameMatrix(s.work_connectivity, network.connectivity));
    EXPECT_GT(s.Tmin, 0.0);
    // The run must leave Tmin below Tc below Tmax.
    EXPECT_LT(s.Tmin, s.Tc);
    EXPECT_LT(s.Tc, s.Tmax);
    EXPECT_EQ(sink.bottom_maximum, s.Tmax);
    // 20 bars, the default nbars; the line series may have 100 or 101 points.
    EXPECT_EQ(sink.Points(Series::Bars).size(), 20u);
    const size_t line = sink.Points(Series::Line).size();
    EXPECT_TRUE(line == 100 || line == 101);
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[2].kind, RecordingChartSink::Call::Maximum);
}

TEST(RunModeling, SameSeedSameRunDifferentSeedDifferentTrials)
{
    // Runs the default network with the given seed and recovery setting and returns copies of the
    // state and the chart sink.
    auto run = [](uint32_t seed, uint8_t recovery) {
        ModelState s;
        s.recovery = recovery;
        ModelRun model(seed);
        model(s, DefaultNetwork());
        return std::make_pair(s, model.sink);
    };
    for (uint8_t recovery : {0, 1}) {
        auto [a, sink_a] = run(7, recovery);
        auto [b, sink_b] = run(7, recovery);
        auto [c, sink_c] = run(8, recovery);
        EXPECT_EQ(a.Tc, b.Tc);
        EXPECT_EQ(a.Kr, b.Kr);
        EXPECT_EQ(a.Tmax, b.Tmax);
        EXPECT_NE(a.Tc, c.Tc);
        // The test requires a different seed to change the trial results but not the path table.
        EXPECT_TRUE(SameTable(a.path_table, c.path_table));
        ASSERT_EQ(sink_a.Points(Series::Bars).size(), sink_b.Points(Series::Bars).size());
        for (size_t i = 0; i < sink_a.Points(Series::Bars).size(); ++i)
            EXPECT_EQ(sink_a.Points(Series::Bars)[i].label, sink_b.Points(Series::Bars)[i].label);
        // With recovery on, Kr must lie strictly between 0 and 1 and Trep must be positive.
        if (recovery) {
            EXPECT_GT(a.Kr, 0.0);
            EXPECT_LT(a.Kr, 1.0);
            EXPECT_GT(a.Trep, 0.0);
        }
    }
}

// One bad input: an edit to a default state or network and the substrings its error message must
// contain.
struct Refusal {
    const char* name;
    std::function<void(ModelState&, NetworkDescription&)> edit;
    std::vector<const char*> message_parts;
};

TEST(RunModeling, RefusesWhatItCannotServeAndChangesNothing)
{
    const std::vector<Refusal> refusals = {
        {"trials 0", [](ModelState& s, NetworkDescription&) { s.ntests = 0; }, {"number of trials is 0", "1 to 20000"}},
        {"trials -1", [](ModelState& s, NetworkDescription&) { s.ntests = -1; }, {"is -1", "1 to 20000"}},
        {"trials 20001", [](ModelState& s, NetworkDescription&) { s.ntests = 20001; }, {"is 20001"}},
        {"trials 2147483647", [](ModelState& s, NetworkDescription&) { s.ntests = 2147483647; }, {"is 2147483647"}},
        {"bars 999", [](ModelState& s, NetworkDescription&) { s.nbars = 999; }, {"bars is 999", "1 to 499"}},
        {"bars 0", [](ModelState& s, NetworkDescription&) { s.nbars = 0; }, {"number of bars is 0", "1 to 499"}},
        {"bars 500", [](ModelState& s, NetworkDescription&) { s.nbars = 500; }, {"bars is 500"}},
        {"start -1", [](ModelState& s, NetworkDescription&) { s.jstart = -1; }, {"start node -1", "0 to 9"}},
        {"end 10", [](ModelState& s, NetworkDescription&) { s.jend = 10; }, {"end node 10", "0 to 9"}},
        {"start equals end", [](ModelState& s, NetworkDescription&) { s.jstart = s.jend = 4; }, {"both 4", "different"}},
        {"node rate 0", [](ModelState&, NetworkDescription& n) { n.jfr[3] = 0; }, {"node 3 is 0", "finite number above 0"}},
        {"node rate negative", [](ModelState&, NetworkDescription& n) { n.jfr[9] = -1e-5; }, {"node 9 is -1e-05"}},
        {"node rate NaN", [](ModelState&, NetworkDescription& n) { n.jfr[0] = NAN; }, {"node 0 is nan"}},
        {"link rate infinite", [](ModelState&, NetworkDescription& n) { n.frtie = INFINITY; }, {"link failure rate is inf"}},
        {"rates add up to infinity", [](ModelState&, NetworkDescription& n) { for (double& r : n.jfr) r = 1e308; }, {"add up"}},
        {"repair rate 0", [](ModelState& s, NetworkDescription&) { s.repair_speed = 0; }, {"repair rate is 0"}},
        {"no path", [](ModelState&, NetworkDescription& n) { for (auto& row : n.connectivity) row[8] = 0; }, {"No path joins node 0 and node 8"}},
        {"more than 144 paths", [](ModelState&, NetworkDescription& n) { n = CompleteNetwork(); }, {"More than 144 paths join node 0 and node 8"}},
        {"vanishing path rate", [](ModelState&, NetworkDescription& n) { for (double& r : n.jfr) r = 1e-16; n.frtie = 1e-18; }, {"The path 0 1 2 3 4 5 6 8 fails at a total rate of 8.07e-16", "at least 6.93147180559945e-11"}},
        {"one slow path among fast ones", [](ModelState&, NetworkDescription& n) { n.jfr[0] = n.jfr[7] = n.jfr[8] = 1e-12; n.frtie = 1e-12; }, {"The path 0 7 8 fails"}},
        {"more than 45 elements", [](ModelState& s, NetworkDescription& n) { n = OnePathManyLinks(); s.jend = 9; }, {"hold 55 elements", "at most 45"}},
    };
    for (const Refusal& r : refusals) {
        ModelState s;
        NetworkDescription n = DefaultNetwork();
        r.edit(s, n);
        // Nonzero marker values, since a new ModelState holds 0 in each, so a refusal that reset
        // or wrote any of them is caught.
        s.Tc = 1.5;
        s.Tmin = 0.5;
        s.Tmax = 2.5;
        s.Trep = 3.5;
        s.Kr = 0.25;
        const ModelState before = s;
        ModelRun run;
        try {
            run(s, n);
            ADD_FAILURE() << r.name << ": the run was not refused";
        } catch (const Exception& e) {
            for (const char* part : r.message_parts) EXPECT_THAT(e.what(), HasSubstr(part)) << r.name;
        }
        EXPECT_TRUE(run.sink.calls.empty()) << r.name;
        // A refusal must come before any trial, so the generator's next value is still the first
        // for seed 1.
        EXPECT_EQ(run.random.Next(), kFirstDrawOfSeed1) << r.name << ": no trial may have drawn";
        // A byte comparison of the whole state, then the result fields one by one so a failure
        // names which changed.
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << r.name << ": the model changed";
        EXPECT_EQ(s.Tc, 1.5) << r.name;
        EXPECT_EQ(s.Tmin, 0.5) << r.name;
        EXPECT_EQ(s.Tmax, 2.5) << r.name;
        EXPECT_EQ(s.Trep, 3.5) << r.name;
        EXPECT_EQ(s.Kr, 0.25) << r.name;
    }
}

TEST(RunModeling, RunsOnTheNetworkPassedNotAnEarlierOne)
{
    NetworkDescription n = DefaultNetwork();
    // Removing the links between nodes 3 and 9 and between 5 and 9, in both directions, leaves 21
    // paths.
    n.connectivity[3][9] = n.connectivity[9][3] = 0;
    n.connectivity[5][9] = n.connectivity[9][5] = 0;
    ModelState s;
    ModelRun run;
    EXPECT_EQ(run(s, n).path_count, 21);
    // The backup also holds 21 paths, so it was rebuilt from this network.
    EXPECT_EQ(PathCount(s.path_backup), 21);
}

// Rounding drives the total rate to 0 part way through the trials: the run
// fails, and the model and the chart keep the previous run's results.
TEST(RunModeling, RunFailingDuringTheTrialsLeavesThePreviousRun)
{
    ModelState s;
    // A first run to node 1 of the default network leaves results that the failing run must not
    // overwrite.
    s.jend = 1;
    ModelRun run;
    run(s, DefaultNetwork());
    const ModelState previous = s;
    const size_t calls = run.sink.calls.size();
    EXPECT_THROW(run(s, LopsidedTriangle()), Exception);
    EXPECT_EQ(std::memcmp(&s, &previous, sizeof s), 0);
    EXPECT_EQ(run.sink.calls.size(), calls);
    EXPECT_GT(s.Tc, 0.0);
    // Tmin is still the first run's value and has not gone back to kTminStart.
    EXPECT_LT(s.Tmin, kTminStart);
}

TEST(RunModeling, TheWorkspaceCarriesNothingFromOneRunToTheNext)
{
    // The same seed for both, so only the earlier run in the shared workspace differs between
    // them.
    ModelRun used(3), fresh(3);
    ModelState a, b, c;
    c.jstart = 2;
    c.jend = 5;
    used(c, DefaultNetwork());  // another run first, in the same workspace
    // Reseeding gives used the same draws as fresh, so a and b must be identical byte for byte.
    used.random = Random(3);
    used(a, DefaultNetwork());
    fresh(b, DefaultNetwork());
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(ClampRepairSpeed, KeepsTheRateBetweenItsBounds)
{
    // Inputs and the rates expected: values are held between 0.0001 and 0.005, so 0.01 gives
    // 0.005, 0 and -1 give 0.0001, and 0.0007 is kept.
    const std::pair<double, double> cases[] = {{0.01, 0.005},   {0.00001, 0.0001}, {0.005, 0.005}, {0.0001, 0.0001},
                                               {0.0, 0.0001},   {-1.0, 0.0001},    {0.0007, 0.0007}};
    for (auto [in, out] : cases) EXPECT_EQ(ClampRepairSpeed(in), out) << in;
}

TEST(ModelState, StartsWithTheDefaults)
{
    const ModelState s;
    EXPECT_EQ(s.jstart, 0);
    EXPECT_EQ(s.jend, 8);
    EXPECT_EQ(s.nbars, 20);
    EXPECT_EQ(s.ntests, 6000);
    EXPECT_EQ(s.repair_speed, 0.0007);
    EXPECT_EQ(s.recovery, 0);
    for (double v : {s.Tc, s.Tmin, s.Tmax, s.Trep, s.Kr}) EXPECT_EQ(v, 0.0);
    const NetworkDescription n = DefaultNetwork();
    // The default network has 17 links in its lower triangle, a symmetric matrix and no node
    // joined to itself.
    EXPECT_EQ(CountLowerTriangleLinks(n.connectivity), 17);
    for (int32_t a = 0; a < kNodeCount; ++a) {
        EXPECT_EQ(n.connectivity[a][a], 0);
        for (int32_t b = 0; b < kNodeCount; ++b) EXPECT_EQ(n.connectivity[a][b], n.connectivity[b][a]);
    }
    EXPECT_EQ(n.jfr[0], 6.77718e-05);
    EXPECT_EQ(n.jfr[9], 3.72877e-05);
    EXPECT_EQ(n.frtie, 2e-07);
}

}  // namespace
