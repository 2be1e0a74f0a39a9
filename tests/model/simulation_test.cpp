#include "model/simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/exception.h"
#include "model/modeling.h"
#include "tests/model/network_fixtures.h"
#include "model/paths.h"
#include "model/random.h"
#include "model/recording_chart_sink.h"

using namespace velmira;

namespace {

constexpr double kUnit = 1.0 / 32767;

double Interval(int32_t r, double rate) { return -std::log((r + 0.00001) * kUnit) / rate; }

// A seed whose first generator value is the one wanted.
uint32_t SeedGivingFirst(int32_t wanted)
{
    for (uint32_t seed = 0;; ++seed) {
        SeedRandom(seed);
        if (NextRandom() == wanted) return seed;
    }
}

ModelState PreparedState(const NetworkDescription& n, int32_t start, int32_t end)
{
    ModelState s;
    s.jstart = start;
    s.jend = end;
    FindPaths(s, start, end, n.connectivity, 1);
    s.path_backup = s.path_table;
    return s;
}

TEST(FailElement, TestsEachRecordWithItsOwnDrawAndCycles)
{
    Matrix m;
    std::memcpy(m, DefaultNetwork().connectivity, sizeof m);
    // Records 0 and 1 have failed already (rate 0), so only record 2 can be
    // accepted unless a draw is exactly 0: the scan must take one draw for
    // each of records 0, 1 and 2.
    Element list[3] = {{ElementKind::Node, 4, 0, 0.0}, {ElementKind::Link, 6, 5, 0.0}, {ElementKind::Node, 3, 0, 2.5}};
    SeedRandom(11);
    int32_t draws[4];
    for (int32_t& d : draws) d = NextRandom();
    ASSERT_NE(draws[0], 0);
    ASSERT_NE(draws[1], 0);
    ASSERT_LT(draws[2], 32767);  // x stays at or below the rate of record 2
    SeedRandom(11);
    double total = 2.5;
    EXPECT_EQ(FailElement(m, list, total, 3), 2);
    EXPECT_EQ(NextRandom(), draws[3]);
    EXPECT_EQ(total, 0.0);
    EXPECT_EQ(list[2].rate, 0.0);
    for (int32_t i = 0; i < kNodeCount; ++i) {
        EXPECT_EQ(m[3][i], 0);
        EXPECT_EQ(m[i][3], 0);
    }
    EXPECT_EQ(m[4][0], 1);  // the failed records were not touched again
    EXPECT_EQ(m[6][5], 1);
}

TEST(FailElement, RemovesBothEntriesOfALinkAndWrapsAroundTheList)
{
    Element list[2] = {{ElementKind::Link, 6, 5, 1.0}, {ElementKind::Node, 0, 0, 0.0}};
    // A total far above both rates: only a small draw is accepted. Find a seed
    // whose accepted draw comes on record 0 after the scan has wrapped around.
    const double total = 1000.0;
    uint32_t seed = 0;
    for (;; ++seed) {
        SeedRandom(seed);
        int32_t examined = 0;
        int32_t index = 0;
        while (!(NextRandom() * kUnit * total <= list[index].rate)) {
            index = (index + 1) % 2;
            ++examined;
        }
        if (index == 0 && examined >= 2) break;
    }
    Matrix m;
    std::memcpy(m, DefaultNetwork().connectivity, sizeof m);
    SeedRandom(seed);
    double t = total;
    EXPECT_EQ(FailElement(m, list, t, 2), 0);
    EXPECT_EQ(m[6][5], 0);
    EXPECT_EQ(m[5][6], 0);
    EXPECT_EQ(m[6][8], 1);
    EXPECT_EQ(m[5][4], 1);
    EXPECT_EQ(t, 999.0);
    EXPECT_EQ(list[0].rate, 0.0);
}

TEST(FailElement, RefusesAnEmptyOrOversizedList)
{
    Matrix m{};
    Element one[1] = {{ElementKind::Node, 0, 0, 1.0}};
    double total = 1.0;
    EXPECT_EQ(FailElement(m, one, total, 0), -1);
    EXPECT_EQ(FailElement(m, one, total, kMaxElements + 1), -1);
    EXPECT_EQ(total, 1.0);
}

TEST(Simulate, OneEventTrialOnASinglePathFollowsTheDrawOrder)
{
    // Nodes 0 and 1 joined by one link: any failure ends the trial, so every
    // trial is exactly one event of three or more draws.
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    const double total = (1 * n.frtie + n.jfr[0]) + n.jfr[1];
    ModelState s = PreparedState(n, 0, 1);
    SeedRandom(99);
    const int32_t r1 = NextRandom();
    const int32_t r2 = NextRandom();
    const double t = Interval(r1, total);
    const double repair = Interval(r2, s.repair_speed);
    SeedRandom(99);
    Simulate(s, n, 0, 1, 1);
    EXPECT_EQ(s.Tc, t);
    EXPECT_EQ(s.Tmin, t);
    EXPECT_EQ(s.Tmax, t);
    EXPECT_EQ(s.Trep, repair);  // drawn and recorded with repair off too
    EXPECT_EQ(s.Kr, t / (t + repair));
}

TEST(Simulate, TopDrawGivesASlightlyNegativeTrial)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    const double total = (1 * n.frtie + n.jfr[0]) + n.jfr[1];
    ModelState s = PreparedState(n, 0, 1);
    SeedRandom(SeedGivingFirst(32767));
    Simulate(s, n, 0, 1, 1);
    EXPECT_LT(s.Tmin, 0.0);
    EXPECT_EQ(s.Tmin, Interval(32767, total));
    EXPECT_NEAR(s.Tmin * total, -3.05e-10, 0.01e-10);
}

TEST(Simulate, RepairOnCancelsTheFailureOfAnEventWithAShortRepair)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    const double total = (1 * n.frtie + n.jfr[0]) + n.jfr[1];
    ModelState s = PreparedState(n, 0, 1);
    s.recovery = 1;
    s.repair_speed = 0.005;  // mean repair 200 against a mean interval of about 7500
    SeedRandom(4);
    double expected = 0.0;
    double longest = 0.0;
    int events = 0;
    for (;;) {
        ++events;
        const double t = Interval(NextRandom(), total);
        const double repair = Interval(NextRandom(), s.repair_speed);
        expected = expected + t;
        longest = std::max(longest, repair);
        if (repair >= t) break;
    }
    ASSERT_GT(events, 1);
    SeedRandom(4);
    Simulate(s, n, 0, 1, 1);
    EXPECT_EQ(s.Tc, expected);
    EXPECT_EQ(s.Trep, longest);
}

TEST(Simulate, SeededRunIsReproducibleAndRestoresTheNetwork)
{
    const NetworkDescription n = DefaultNetwork();
    ModelState a = PreparedState(n, 0, 8);
    ModelState b = PreparedState(n, 0, 8);
    SeedRandom(1);
    Simulate(a, n, 0, 8, 6000);
    SeedRandom(1);
    Simulate(b, n, 0, 8, 6000);
    for (auto [x, y] : {std::pair{a.Tc, b.Tc}, {a.Tmin, b.Tmin}, {a.Tmax, b.Tmax}, {a.Trep, b.Trep}, {a.Kr, b.Kr}})
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
    EXPECT_LT(a.Tmin, a.Tc);
    EXPECT_LT(a.Tc, a.Tmax);
    EXPECT_GT(a.Kr, 0.0);
    EXPECT_LT(a.Kr, 1.0);
    EXPECT_TRUE(SameMatrix(a.work_connectivity, n.connectivity));
    EXPECT_TRUE(SameTable(a.path_table, a.path_backup));
    // the initial total rate: 17 links and all ten nodes
    double initial = 17 * n.frtie;
    for (double r : n.jfr) initial += r;
    EXPECT_LT(a.total_rate, initial);  // the last trial ended with elements failed
}

TEST(Simulate, NoPathMeansNoEvents)
{
    const NetworkDescription n = DefaultNetwork();
    ModelState s = PreparedState(n, 4, 4);
    SeedRandom(1);
    Simulate(s, n, 4, 4, 10);
    EXPECT_EQ(NextRandom(), 16838);  // no draw was taken
    EXPECT_EQ(s.Tc, 0.0);
    EXPECT_EQ(s.Tmax, 0.0);
    EXPECT_EQ(s.Tmin, 0.0);
    EXPECT_EQ(s.Trep, 0.0);
}

TEST(Simulate, RefusesWhatItsStorageCannotHold)
{
    const NetworkDescription n = DefaultNetwork();
    ModelState s = PreparedState(n, 0, 8);
    EXPECT_THROW(Simulate(s, n, 0, 8, 0), Exception);
    EXPECT_THROW(Simulate(s, n, 0, 8, kMaxTests + 1), Exception);
    EXPECT_THROW(Simulate(s, n, 0, 10, 1), Exception);
    const NetworkDescription dense = OnePathManyLinks();
    ModelState d = PreparedState(dense, 0, 9);
    EXPECT_THROW(Simulate(d, dense, 0, 9, 1), Exception);
}

TEST(Simulate, TableThatDoesNotMatchTheNetworkIsHandledSafely)
{
    const NetworkDescription n = DefaultNetwork();
    for (PathCheck check : {PathCheck::Reachability, PathCheck::Enumeration}) {
        ModelState garbage;
        for (auto& row : garbage.path_backup.row)
            for (int32_t& slot : row) slot = 57;  // no node at all: no elements
        SeedRandom(1);
        Simulate(garbage, n, 0, 8, 5, check);
        EXPECT_EQ(garbage.Tmax, 0.0);

        ModelState stale = PreparedState(n, 0, 8);  // paths of a network the run does not get
        NetworkDescription cut = n;
        for (auto& row : cut.connectivity) row[8] = 0;
        SeedRandom(1);
        try {
            Simulate(stale, cut, 0, 8, 5, check);
        } catch (const Exception&) {
            // the fast check finds no path in the cut network; either way no crash and no hang
        }
        EXPECT_TRUE(SameMatrix(stale.work_connectivity, cut.connectivity));
    }
}

TEST(Simulate, TotalRateDrivenToZeroByRoundingIsReportedNotLoopedOn)
{
    // Node 2 dwarfs the rest: once it fails, total - 1e17 is 0 although the
    // direct link 0-1 still works, and every interval would be infinite.
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 0, 2);
    Link(n, 1, 2);
    n.jfr[2] = 1e17;
    ModelState s = PreparedState(n, 0, 1);
    SeedRandom(1);
    EXPECT_THROW(Simulate(s, n, 0, 1, 100), Exception);
}

// Both ways of asking "is a path left?" must give the same run, draw for draw.
TEST(Simulate, ReachabilityAndEnumerationGiveIdenticalRuns)
{
    std::mt19937 rng(424242);
    int compared = 0;
    for (int i = 0; i < 160; ++i) {
        NetworkDescription n = i % 8 == 0 ? DefaultNetwork() : RandomNetwork(rng, 0.18 + 0.02 * (i % 5));
        ModelState base;
        base.jstart = rng() % kNodeCount;
        base.jend = rng() % kNodeCount;
        base.ntests = 150 + rng() % 150;
        base.nbars = 1 + rng() % 40;
        base.recovery = i % 2;
        base.repair_speed = 0.0001 + 0.0049 * (rng() % 1000) / 1000.0;
        const uint32_t seed = rng();
        ModelState fast = base, faithful = base;
        RecordingChartSink fast_chart, faithful_chart;
        try {
            SeedRandom(seed);
            RunModeling(fast, n, fast_chart, PathCheck::Reachability);
        } catch (const Exception&) {
            continue;  // refused networks are compared by the refusal tests
        }
        const int32_t after_fast = NextRandom();
        SeedRandom(seed);
        RunModeling(faithful, n, faithful_chart, PathCheck::Enumeration);
        ASSERT_EQ(NextRandom(), after_fast) << "network " << i << ": the draws differ";
        for (auto [x, y] : {std::pair{fast.Tc, faithful.Tc}, {fast.Tmin, faithful.Tmin}, {fast.Tmax, faithful.Tmax},
                            {fast.Trep, faithful.Trep}, {fast.Kr, faithful.Kr}})
            ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "network " << i;
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(fast_chart.series[s].size(), faithful_chart.series[s].size());
            for (size_t p = 0; p < fast_chart.series[s].size(); ++p) {
                ASSERT_EQ(fast_chart.series[s][p].x, faithful_chart.series[s][p].x);
                ASSERT_EQ(fast_chart.series[s][p].y, faithful_chart.series[s][p].y);
                ASSERT_EQ(fast_chart.series[s][p].label, faithful_chart.series[s][p].label);
            }
        }
        EXPECT_TRUE(SameTable(fast.path_table, faithful.path_table));
        ++compared;
    }
    EXPECT_GT(compared, 60);
}

}  // namespace
