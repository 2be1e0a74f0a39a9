#include "model/simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "core/exception.h"
#include "model/modeling.h"
#include "model/paths.h"
#include "model/random.h"
#include "model/statistics.h"
#include "tests/model/model_run.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/recording_chart_sink.h"

using namespace velmira;

namespace {

// The paths of the intact network in path_table and path_backup, as a run
// hands them to its trials.
ModelState PreparedState(const NetworkDescription& n, int32_t start, int32_t end)
{
    ModelState s;
    s.jstart = start;
    s.jend = end;
    FindPaths(s.path_table, start, end, n.connectivity);
    s.path_backup = s.path_table;
    return s;
}

// Nodes 0 and 1 joined by one link: any failure ends the trial.
NetworkDescription SingleLink()
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    return n;
}

struct Trials {
    explicit Trials(uint32_t seed) : random(seed) {}
    void operator()(ModelState& s, const NetworkDescription& n, int32_t ntests, const RunOptions& options = {})
    {
        Simulate(s, n, s.jstart, s.jend, ntests, random, *work, options);
    }
    Random random;
    std::unique_ptr<SimulationWorkspace> work = std::make_unique<SimulationWorkspace>();
};

TEST(FailElement, TestsEachRecordWithItsOwnDrawAndCycles)
{
    Matrix m;
    std::memcpy(m, DefaultNetwork().connectivity, sizeof m);
    // Records 0 and 1 have failed already (rate 0), so only record 2 can be
    // accepted unless a draw is exactly 0: the scan must take one draw for
    // each of records 0, 1 and 2.
    Element list[3] = {{ElementKind::Node, 4, 0, 0.0}, {ElementKind::Link, 6, 5, 0.0}, {ElementKind::Node, 3, 0, 2.5}};
    Random reference(11);
    int32_t draws[4];
    for (int32_t& d : draws) d = reference.Next();
    ASSERT_NE(draws[0], 0);
    ASSERT_NE(draws[1], 0);
    ASSERT_LT(draws[2], kRandomMax);  // x stays at or below the rate of record 2
    Random random(11);
    double total = 2.5;
    EXPECT_EQ(FailElement(m, list, total, 3, random), 2);
    EXPECT_EQ(random.Next(), draws[3]);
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
    // A total far above both rates: only a draw of 32 or less is accepted on
    // record 0, only 0 on record 1. From seed 1 the scan wraps around the
    // list 695 times before record 0 takes its 1391st draw.
    Element list[2] = {{ElementKind::Link, 6, 5, 1.0}, {ElementKind::Node, 0, 0, 0.0}};
    Matrix m;
    std::memcpy(m, DefaultNetwork().connectivity, sizeof m);
    Random random(1);
    double total = 1000.0;
    EXPECT_EQ(FailElement(m, list, total, 2, random), 0);
    EXPECT_EQ(m[6][5], 0);
    EXPECT_EQ(m[5][6], 0);
    EXPECT_EQ(m[6][8], 1);
    EXPECT_EQ(m[5][4], 1);
    EXPECT_EQ(total, 999.0);
    EXPECT_EQ(list[0].rate, 0.0);
    Random after(1);
    for (int i = 0; i < 1391; ++i) after.Next();
    EXPECT_EQ(random.State(), after.State());
}

TEST(FailElement, RefusesAnEmptyOrOversizedList)
{
    Matrix m{};
    Element one[1] = {{ElementKind::Node, 0, 0, 1.0}};
    double total = 1.0;
    Random random(1);
    EXPECT_EQ(FailElement(m, one, total, 0, random), -1);
    EXPECT_EQ(FailElement(m, one, total, kMaxElements + 1, random), -1);
    EXPECT_EQ(total, 1.0);
    EXPECT_EQ(random.Next(), kFirstDrawOfSeed1);
}

// Seeded trials whose results were worked out by hand from the generator's
// values (28592 then 6333 after seed 99; 32767 first after seed 24884):
// interval = -ln((r + 0.00001) / 32767) / rate.
TEST(Simulate, SeededTrialsGiveTheirWorkedOutTimes)
{
    const NetworkDescription n = SingleLink();
    {
        ModelState s = PreparedState(n, 0, 1);
        Trials trials(99);
        trials(s, n, 1);
        EXPECT_EQ(s.Tc, 1014.1589617725034);
        EXPECT_EQ(s.Tmin, s.Tc);
        EXPECT_EQ(s.Tmax, s.Tc);
        EXPECT_EQ(s.Trep, 2348.0683603713187);  // drawn and recorded with repair off too
        EXPECT_EQ(s.Kr, 0.30163307373454323);
    }
    {
        // The top draw gives an interval just below 0.
        ModelState s = PreparedState(n, 0, 1);
        Trials trials(24884);
        trials(s, n, 1);
        EXPECT_EQ(s.Tmin, -2.27085511979608e-06);
    }
    {
        // Repair at rate 0.005 (mean 200) against a mean interval near 7500:
        // 149 events are spared before the 150th fails the link.
        ModelState s = PreparedState(n, 0, 1);
        s.recovery = 1;
        s.repair_speed = 0.005;
        Trials trials(4);
        trials(s, n, 1);
        EXPECT_EQ(s.Tc, 1278156.486416835);
        EXPECT_EQ(s.Trep, 1229.7363610897785);
        EXPECT_EQ(trials.work->event_count, 150u);
    }
}

TEST(Simulate, DefaultRunOfSeed1IsPinnedAndRestoresTheNetwork)
{
    const NetworkDescription n = DefaultNetwork();
    ModelState s = PreparedState(n, 0, 8);
    Trials trials(1);
    trials(s, n, 6000);
    EXPECT_EQ(s.Tc, 6049.394080578254);
    EXPECT_EQ(s.Tmin, 1.1788910493229323);
    EXPECT_EQ(s.Tmax, 57845.196948342855);
    EXPECT_EQ(s.Trep, 2545.0829439584327);
    EXPECT_EQ(s.Kr, 0.70386994616514775);
    EXPECT_TRUE(SameMatrix(s.work_connectivity, n.connectivity));
    EXPECT_TRUE(SameTable(s.path_table, s.path_backup));
    double sum = 0.0;
    for (int32_t j = 0; j < 6000; ++j) sum = sum + trials.work->trial_time[j];
    EXPECT_EQ(sum / 6000, s.Tc);  // the trial times stay for the caller
}

TEST(Simulate, NoPathMeansNoEvents)
{
    const NetworkDescription n = DefaultNetwork();
    ModelState s = PreparedState(n, 4, 4);
    Trials trials(1);
    trials(s, n, 10);
    EXPECT_EQ(trials.random.Next(), kFirstDrawOfSeed1);  // no draw was taken
    EXPECT_EQ(s.Tc, 0.0);
    EXPECT_EQ(s.Tmax, 0.0);
    EXPECT_EQ(s.Tmin, 0.0);
    EXPECT_EQ(s.Trep, 0.0);
}

TEST(Simulate, RefusesWhatItsStorageCannotHold)
{
    const NetworkDescription n = DefaultNetwork();
    ModelState s = PreparedState(n, 0, 8);
    Trials trials(1);
    EXPECT_THROW(trials(s, n, 0), Exception);
    EXPECT_THROW(trials(s, n, kMaxTests + 1), Exception);
    s.jend = 10;
    EXPECT_THROW(trials(s, n, 1), Exception);
    const NetworkDescription dense = OnePathManyLinks();
    ModelState d = PreparedState(dense, 0, 9);
    EXPECT_THROW(trials(d, dense, 1), Exception);
}

TEST(Simulate, TableThatDoesNotMatchTheNetworkIsHandledSafely)
{
    const NetworkDescription n = DefaultNetwork();
    for (PathCheck check : {PathCheck::Reachability, PathCheck::Enumeration}) {
        ModelState garbage;
        garbage.jend = 8;
        for (auto& row : garbage.path_backup.row)
            for (int32_t& slot : row) slot = 57;  // no node at all: no elements
        Trials trials(1);
        trials(garbage, n, 5, {check});
        EXPECT_EQ(garbage.Tmax, 0.0);

        ModelState stale = PreparedState(n, 0, 8);  // paths of a network the run does not get
        NetworkDescription cut = n;
        for (auto& row : cut.connectivity) row[8] = 0;
        try {
            trials(stale, cut, 5, {check});
        } catch (const Exception&) {
            // the fast check finds no path in the cut network; either way no crash and no hang
        }
        EXPECT_TRUE(SameMatrix(stale.work_connectivity, cut.connectivity));
    }
}

TEST(Simulate, TotalRateDrivenToZeroByRoundingIsReportedNotLoopedOn)
{
    const NetworkDescription n = LopsidedTriangle();
    ModelState s = PreparedState(n, 0, 1);
    Trials trials(1);
    EXPECT_THROW(trials(s, n, 100), Exception);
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
        const RunOptions options{PathCheck::Reachability, i % 3 == 0 ? ElementChooser::Proportional
                                                                     : ElementChooser::ListOrder};
        const uint32_t seed = rng();
        ModelState fast = base, faithful = base;
        ModelRun fast_run(seed), faithful_run(seed);
        try {
            fast_run(fast, n, options);
        } catch (const Exception&) {
            continue;  // refused networks are compared by the refusal tests
        }
        faithful_run(faithful, n, {PathCheck::Enumeration, options.chooser});
        ASSERT_EQ(fast_run.random.State(), faithful_run.random.State()) << "network " << i << ": the draws differ";
        for (auto [x, y] : {std::pair{fast.Tc, faithful.Tc}, {fast.Tmin, faithful.Tmin}, {fast.Tmax, faithful.Tmax},
                            {fast.Trep, faithful.Trep}, {fast.Kr, faithful.Kr}})
            ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "network " << i;
        for (Series series : {Series::Bars, Series::Line}) {
            const auto& a = fast_run.sink.Points(series);
            const auto& b = faithful_run.sink.Points(series);
            ASSERT_EQ(a.size(), b.size());
            for (size_t p = 0; p < a.size(); ++p) {
                ASSERT_EQ(a[p].x, b[p].x);
                ASSERT_EQ(a[p].y, b[p].y);
                ASSERT_EQ(a[p].label, b[p].label);
            }
        }
        EXPECT_TRUE(SameTable(fast.path_table, faithful.path_table));
        ++compared;
    }
    EXPECT_GT(compared, 60);
}

// Nodes 0 and 1 joined directly and through node 2, with node 2 and the links
// failing 50 times faster than the two end nodes. Exactly,
//   R(t) = e^-(A + l)t + e^-(A + B)t - e^-(A + l + B)t,  A = a0 + a1, B = a2 + 2l,
// so MTTF = 1 / (A + l) + 1 / (A + B) - 1 / (A + l + B).
struct Triangle {
    NetworkDescription network;
    double mttf;
};

Triangle FastMiddleTriangle()
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 0, 2);
    Link(n, 1, 2);
    n.jfr[0] = n.jfr[1] = 1e-5;
    n.jfr[2] = 5e-4;
    n.frtie = 5e-4;
    const double a = n.jfr[0] + n.jfr[1], l = n.frtie, b = n.jfr[2] + 2 * l;
    return {n, 1 / (a + l) + 1 / (a + b) - 1 / (a + l + b)};
}

TEST(Simulate, ProportionalChooserMeetsTheExactMeanTimeToFailure)
{
    const Triangle triangle = FastMiddleTriangle();
    auto mean_and_half_width = [&](ElementChooser chooser) {
        ModelState s = PreparedState(triangle.network, 0, 1);
        Trials trials(20261216);
        trials(s, triangle.network, kMaxTests, {PathCheck::Reachability, chooser});
        Interval interval{};
        EXPECT_TRUE(ConfidenceInterval95(trials.work->trial_time, kMaxTests, s.Tc, interval));
        return std::pair{s.Tc, (interval.high - interval.low) / 2};
    };
    const auto [proportional, proportional_half] = mean_and_half_width(ElementChooser::Proportional);
    EXPECT_LT(std::fabs(proportional - triangle.mttf), 4 * proportional_half)
        << proportional << " against " << triangle.mttf;
    // List order tests the end nodes first, each against a fresh draw: they
    // fail far more often than their rates say, and the trials end early.
    const auto [list_order, list_half] = mean_and_half_width(ElementChooser::ListOrder);
    EXPECT_LT(list_order, triangle.mttf - 4 * list_half) << list_order << " against " << triangle.mttf;
}

TEST(Simulate, ProportionalChooserTakesTwoDrawsPerFailure)
{
    const NetworkDescription n = SingleLink();
    ModelState s = PreparedState(n, 0, 1);
    Trials trials(5);
    trials(s, n, 1, {PathCheck::Reachability, ElementChooser::Proportional});
    Random reference(5);
    for (int i = 0; i < 4; ++i) reference.Next();  // interval, repair time, two for the choice
    EXPECT_EQ(trials.random.State(), reference.State());
}

}  // namespace
