/*
 * Tests the rare-event estimators of unreliability U against the exact U that a frontier diagram
 * gives, on small networks built here or taken from the fixtures. RunAll draws the plain trials
 * and the rare-event samples with one seed and one range, so both cover the same trial indices,
 * and then summarizes them; Of picks one estimator's estimate at a time index. Other tests check
 * that the samples stay bit for bit the same across thread counts and splits of the range, and
 * that an estimator left out leaves the others' samples unchanged. They also cover how the summary
 * chooses an estimator, the refusal of the turnip on one-way links, and the path through merged
 * parallel links that MergedRun drives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/decision_diagram.h"
#include "core/exception.h"
#include "graph/frontier_diagram.h"
#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/network_reduction.h"
#include "graph/parallel_links.h"
#include "graph/rare_event_run.h"
#include "graph/terminal_trials.h"
#include "graph/trial_summary.h"
#include "graph/unreliability_estimate.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/graph/rare_event_checks.h"

namespace velmira {
namespace {

// Puts links copies of one link of the given rate between node 0 and node 1, so the cases end at
// node 1.
GeneralNetwork Parallel(int32_t links, double rate)
{
    GeneralNetwork network = NodesOnly(2, 0.0);
    for (int32_t k = 0; k < links; ++k) AddLink(network, 0, 1, rate);
    return network;
}

// A chain 0 - 1 - ... - links, ending at node links, so the cut of any one link separates the two
// ends.
GeneralNetwork Series(int32_t links, double rate)
{
    GeneralNetwork network = NodesOnly(links + 1, 0.0);
    for (int32_t k = 0; k < links; ++k) AddLink(network, k, k + 1, rate);
    return network;
}

// The bridge: 0 - 1, 0 - 2, 1 - 2, 1 - 3, 2 - 3, between 0 and 3.
GeneralNetwork Bridge(double rate)
{
    GeneralNetwork network = NodesOnly(4, 0.0);
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}) AddLink(network, a, b, rate);
    return network;
}

// The reference value: the frontier diagram between start and end, evaluated at t.
double ExactU(const GeneralNetwork& network, int32_t start, int32_t end, double t)
{
    const FrontierDiagram diagram(network, start, end);
    return DiagramImportanceAt(diagram.Diagram(), t).unreliability;
}

// The time at which an element of rate 1 has failed with probability q.
double TimeOfShare(double q) { return -std::log1p(-q); }

// What RunAll returns: the trials' times, which give the crude share and the trials' MTTF, the raw
// rare-event samples, and their summary.
struct EstimatorRun {
    std::vector<double> trials;
    RareEventSamples samples;
    RareEventSummary summary;
};

// The trials and the rare-event samples take the same seed and range {0, count}, so every
// estimator in the summary comes from the same trial indices; threads = 0 is passed on as it
// stands.
EstimatorRun RunAll(const GeneralNetwork& network, int32_t start, int32_t end, const std::vector<double>& times,
           int64_t count, uint32_t seed = 7, int32_t threads = 0)
{
    const GraphIndex index = GraphIndex::Of(network);
    MonteCarloControl control;
    control.threads = threads;
    EstimatorRun run;
    run.trials = RunTrials(index, start, end, seed, {0, count}, control).times;
    run.samples = RunRareEvents(index, start, end, seed, {0, count}, times, control);
    run.summary = SummarizeRareEvents(run.trials, run.samples);
    return run;
}

TEST(RareEvents, BothEstimatorsMatchTheExactUnreliabilityFromCommonToRare)
{
    struct Case {
        std::string name;
        GeneralNetwork network;
        int32_t end;
        double q;
        // With a tolerance of 1e-12 the estimate must equal the exact U to rounding; ExpectNear's
        // floor of 1e-12 * exact also keeps its distance test from shrinking to nothing when the
        // interval has zero width.
        double permutation_error, turnip_error;  // the relative errors allowed
    };
    const Case cases[] = {
        {"series", Series(3, 1.0), 3, 1e-3, 1e-12, 0.05},
        {"parallel", Parallel(3, 1.0), 1, 1e-4, 0.05, 1e-12},
        {"bridge", Bridge(1.0), 3, 0.1, 0.05, 0.05},
        {"bridge", Bridge(1.0), 3, 1e-5, 0.3, 0.1},
        {"cycle", Cycle(6, 0.0, 1.0), 3, 1e-3, 0.2, 0.1},
        {"dodecahedron", Dodecahedron(0.0, 1.0), 5, 0.1, 0.2, 0.1},
        {"dodecahedron", Dodecahedron(0.0, 1.0), 5, 1e-3, 0.6, 0.15},
    };
    for (const Case& c : cases) {
        // t = -log1p(-q); for q = 0.1 that gives t ≈ 0.10536, at which each element of rate 1 has
        // failed with probability 0.1.
        const double t = TimeOfShare(c.q);
        const double exact = ExactU(c.network, 0, c.end, t);
        // One time only, so every estimate is read at time index 0.
        const EstimatorRun run = RunAll(c.network, 0, c.end, {t}, 20000);
        const std::string what = c.name + " at q = " + std::to_string(c.q);
        ExpectNear(Of(run.summary, 0, Estimator::Permutation), exact, c.permutation_error, what);
        ExpectNear(Of(run.summary, 0, Estimator::Turnip), exact, c.turnip_error, what);
    }
}

TEST(RareEvents, NodesFailingAndUnequalRatesAreEstimatedAsTheExactEngineComputes)
{
    // The end of the grid runs is node 8, the last of its 9 nodes.
    GeneralNetwork network = Grid(3, 3, 0.0, 1.0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> spread(0.2, 5.0);
    // A fixed seed of 3 keeps the network the same on every run: node rates fall in [0.06, 1.5)
    // and link rates in [0.2, 5).
    for (GeneralNode& node : network.nodes) node.rate = 0.3 * spread(rng);
    for (GeneralLink& link : network.links) link.rate = spread(rng);
    const std::vector<double> times = {1e-4, 0.05, 0.8};
    const EstimatorRun run = RunAll(network, 0, 8, times, 20000);
    for (size_t i = 0; i < times.size(); ++i) {
        const double exact = ExactU(network, 0, 8, times[i]);
        const std::string what = "t = " + std::to_string(times[i]);
        ExpectNear(Of(run.summary, i, Estimator::Permutation), exact, 0.2, what);
        ExpectNear(Of(run.summary, i, Estimator::Turnip), exact, 0.2, what);
        // The crude estimate is checked only at the two later times, and with a relative error of
        // up to 1.0 allowed.
        if (i > 0) ExpectNear(Of(run.summary, i, Estimator::Crude), exact, 1.0, what);
    }
}

TEST(RareEvents, TheOrdersGiveTheMeanTimeToFailureWithinTheTrialsInterval)
{
    const GeneralNetwork network = Dodecahedron(0.02, 0.1);
    const EstimatorRun run = RunAll(network, 0, 5, {1.0}, 20000);
    // The exact MTTF that the frontier diagram computes, which the summary's interval must hold.
    const double exact = FrontierDiagram(network, 0, 5).Mttf();
    const MeanTimeEstimate& m = run.summary.mttf;
    EXPECT_LE(m.ci95.low, exact);
    EXPECT_GE(m.ci95.high, exact);
    // Given the order, the time is a sum whose mean is known: narrower than the trials' own.
    const TrialSummary crude = Summarize(run.trials, {});
    EXPECT_LT(m.ci95.high - m.ci95.low, crude.Tc_ci95.high - crude.Tc_ci95.low);
}

// The samples depend only on the seed and the trial indices, not on how the work is shared out.
TEST(RareEvents, TheSamplesAreTheSameWhateverTheThreadsAndTheParts)
{
    const GeneralNetwork network = GridWithDiagonals(4, 5, 4, 9, 0.01, 0.1);
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<double> times = {0.01, 0.3};
    MonteCarloControl one, many;
    one.threads = 1;
    many.threads = 4;
    // Same seed 5 and range on 1 and on 4 threads: every sample vector and the turnip's work count
    // must match element for element.
    const RareEventSamples whole = RunRareEvents(index, 0, 19, 5, {0, 900}, times, one);
    const RareEventSamples threaded = RunRareEvents(index, 0, 19, 5, {0, 900}, times, many);
    EXPECT_EQ(whole.permutation, threaded.permutation);
    EXPECT_EQ(whole.turnip, threaded.turnip);
    EXPECT_EQ(whole.mean_time, threaded.mean_time);
    EXPECT_EQ(whole.turnip_work, threaded.turnip_work);
    // A range is {first, count}, so {0, 400} and {400, 500} together cover trials 0 to 899, the
    // same trials as {0, 900}.
    const RareEventSamples first = RunRareEvents(index, 0, 19, 5, {0, 400}, times, many);
    const RareEventSamples second = RunRareEvents(index, 0, 19, 5, {400, 500}, times, many);
    std::vector<double> joined = first.turnip;
    joined.insert(joined.end(), second.turnip.begin(), second.turnip.end());
    EXPECT_EQ(joined, whole.turnip);
}

// Leaving the turnip out leaves the permutation estimate as it was, bit for
// bit, and its work: the two draw from streams of their own.
TEST(RareEvents, LeavingTheTurnipOutLeavesThePermutationAsItWas)
{
    const GeneralNetwork network = GridWithDiagonals(4, 5, 4, 9, 0.01, 0.1);
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<double> times = {0.01, 0.3};
    const RareEventSamples both = RunRareEvents(index, 0, 19, 5, {0, 600}, times);
    // The options built from {false} leave the turnip out, as the checks that follow bear out.
    const RareEventSamples alone = RunRareEvents(index, 0, 19, 5, {0, 600}, times, {}, RareEventOptions{false});
    ASSERT_FALSE(both.turnip.empty());
    EXPECT_TRUE(alone.turnip.empty());
    EXPECT_EQ(alone.turnip_work, 0);
    EXPECT_EQ(alone.permutation, both.permutation);
    EXPECT_EQ(alone.mean_time, both.mean_time);
    EXPECT_EQ(alone.permutation_work, both.permutation_work);
    const std::vector<double> trials = RunTrials(index, 0, 19, 5, {0, 600}).times;
    const RareEventSummary summary = SummarizeRareEvents(trials, alone);
    // Without the turnip each time keeps two estimates, and forcing the turnip then throws.
    for (const auto& all : summary.all) EXPECT_EQ(all.size(), 2u);
    EXPECT_THROW(SummarizeRareEvents(trials, alone, Estimator::Turnip), Exception);
}

TEST(RareEvents, TheChoiceFallsOnTheSmallerErrorForTheWork)
{
    // At q = 1e-6 the trials see no failure, and the turnip's error is the smaller.
    const EstimatorRun rare = RunAll(Dodecahedron(0.0, 1.0), 0, 5, {TimeOfShare(1e-6)}, 5000);
    // With 5000 trials at q = 1e-6 the crude share comes out as exactly 0, yet the summary still
    // chooses the turnip.
    EXPECT_EQ(Of(rare.summary, 0, Estimator::Crude).U, 0.0);
    EXPECT_EQ(rare.summary.chosen[0].estimator, Estimator::Turnip);
    // Forced, the crude share is reported even when it is 0.
    const RareEventSummary crude = SummarizeRareEvents(rare.trials, rare.samples, Estimator::Crude);
    EXPECT_EQ(crude.chosen[0].estimator, Estimator::Crude);
    EXPECT_EQ(crude.chosen[0].U, 0.0);
}

TEST(RareEvents, AnEstimateWithAWideIntervalIsNotTakenForItsSmallVariance)
{
    // The permutation's one failure in 100 samples costs little work, but an
    // interval of +-196 % says it has not seen what matters; the turnip's is +-4 %.
    RareEventSamples samples;
    // Samples built by hand: 100 trials, all asked for and done, at one time t = 1.0.
    samples.range = {0, 100};
    samples.asked = 100;
    samples.times = {1.0};
    // Permutation: one 1 and 99 zeros give mean 0.01, sample sd 0.1 and standard error 0.01, a
    // half-width of 196 %. Turnip: 0.4 and 0.6 alternating give mean 0.5 and standard error ≈
    // 0.01005, a half-width of ≈ 3.9 %.
    for (int i = 0; i < 100; ++i) {
        samples.permutation.push_back(i == 0 ? 1.0 : 0.0);
        samples.turnip.push_back(i % 2 ? 0.4 : 0.6);
        samples.mean_time.push_back(1.0);
    }
    samples.permutation_work = 100;
    // The turnip's work is 100000 times the permutation's, so the product of relative variance and
    // work favours the permutation, as the EXPECT_LT checks, and still the wider interval rules it
    // out.
    samples.turnip_work = 100 * 100000;
    // Every trial's time of 2.0 lies past t = 1.0, so the crude share sees no failure and gives U
    // = 0.
    const std::vector<double> trials(100, 2.0);
    const RareEventSummary summary = SummarizeRareEvents(trials, samples);
    EXPECT_LT(Of(summary, 0, Estimator::Permutation).relative_variance * Of(summary, 0, Estimator::Permutation).work,
              Of(summary, 0, Estimator::Turnip).relative_variance * Of(summary, 0, Estimator::Turnip).work);
    EXPECT_EQ(summary.chosen[0].estimator, Estimator::Turnip);
    // Where no estimate is to be trusted, the crude share is, with the
    // interval that holds even where the trials saw no failure.
    samples.turnip.assign(100, 0.0);
    // The turnip is now two 0.5s among 98 zeros: mean 0.01, standard error ≈ 0.0070, a half-width
    // of ≈ 138 %, so neither sampled estimator is chosen.
    samples.turnip[3] = 0.5;
    samples.turnip[4] = 0.5;
    const UnreliabilityEstimate crude = SummarizeRareEvents(trials, samples).chosen[0];
    EXPECT_EQ(crude.estimator, Estimator::Crude);
    EXPECT_EQ(crude.U, 0.0);
    // Even with no failure among the 100 trials, the crude interval's upper end lies above 0.02
    // rather than at 0.
    EXPECT_GT(crude.ci95.high, 0.02);
}

TEST(RareEvents, TheTurnipIsRefusedWhereLinksGoOneWay)
{
    GeneralNetwork network = Bridge(1.0);
    // links[2] is 1 - 2, the middle of the bridge, now one way only.
    network.links[2].directed = true;
    const GraphIndex index = GraphIndex::Of(network);
    EXPECT_FALSE(TurnipApplies(index));
    const RareEventSamples samples = RunRareEvents(index, 0, 3, 1, {0, 100}, {0.5});
    EXPECT_TRUE(samples.turnip.empty());
    const std::vector<double> trials = RunTrials(index, 0, 3, 1, {0, 100}).times;
    EXPECT_THROW(SummarizeRareEvents(trials, samples, Estimator::Turnip), Exception);
    // With the turnip refused, the summary holds two estimates per time, and forcing the turnip
    // throws.
    EXPECT_EQ(SummarizeRareEvents(trials, samples).all[0].size(), 2u);
    // An estimator name the parser does not know is refused with an Exception.
    EXPECT_THROW(ParseEstimator("splitting"), Exception);
    // The orders of failure follow the links one way, as the trials do.
    const double t = TimeOfShare(1e-3);
    const EstimatorRun run = RunAll(network, 0, 3, {t}, 20000);
    ExpectNear(Of(run.summary, 0, Estimator::Permutation), ExactU(network, 0, 3, t), 0.3, "directed bridge");
}

// ---- Parallel links merged ----

// Links of rates rates between a and b.
void AddBundle(GeneralNetwork& network, int32_t a, int32_t b, const std::vector<double>& rates)
{
    // Even k runs from a to b and odd k from b to a, so each bundle holds links given in both
    // directions.
    for (size_t k = 0; k < rates.size(); ++k) AddLink(network, k % 2 ? b : a, k % 2 ? a : b, rates[k]);
}

struct MergedCase {
    std::string name;
    GeneralNetwork network;
    // The cases hold two or three terminals; MergedRun treats only a count of two as a start and
    // an end.
    std::vector<int32_t> terminals;  // two: a start and an end
    std::vector<double> times;
};

std::vector<MergedCase> MergedCases()
{
    GeneralNetwork pair = NodesOnly(2, 0.02);
    AddBundle(pair, 0, 1, {1.0, 2.0});
    GeneralNetwork five = NodesOnly(2, 0.01);
    AddBundle(five, 0, 1, {0.1, 0.3, 0.5, 2.0, 7.0});
    GeneralNetwork series = NodesOnly(3, 0.01);
    AddBundle(series, 0, 1, {1.0, 2.0, 4.0});
    AddBundle(series, 1, 2, {0.5, 1.5, 3.0, 6.0});
    // The bridge 0 - 1, 0 - 2, 1 - 2, 1 - 3, 2 - 3, its middle a bundle of
    // four, 0 - 1 doubled, and a tree of four leaves hanging off node 2.
    GeneralNetwork bridge = NodesOnly(8, 0.01);
    AddBundle(bridge, 0, 1, {1.0, 2.5});
    AddLink(bridge, 0, 2, 2.0);
    AddBundle(bridge, 1, 2, {1.0, 3.0, 5.0, 9.0});
    AddLink(bridge, 1, 3, 1.5);
    AddLink(bridge, 2, 3, 0.5);
    // Leaf 7 hangs off node 6, so the hanging part is the tree 2 - 4, 2 - 5, 2 - 6, 6 - 7, on no
    // path between 0 and 3.
    for (int32_t leaf = 4; leaf < 8; ++leaf) AddLink(bridge, leaf == 7 ? 6 : 2, leaf, 1.0);
    return {
        {"a parallel pair", pair, {0, 1}, {0.01, 0.3}},
        {"a bundle of 5 with different rates", five, {0, 1}, {0.01, 0.5}},
        {"bundles in series", series, {0, 2}, {0.01, 0.3}},
        {"a bundle with a bridge node", bridge, {0, 3}, {0.01, 0.3}},
        {"a bundle with a bridge node, three terminals", bridge, {0, 3, 2}, {0.01, 0.3}},
    };
}

// For two terminals the links that ReducedLinksOnPaths marks on their paths go to the merge; for
// more terminals an empty mask is passed. The seed is always 11.
RareEventSamples MergedRun(const MergedCase& c, const GraphIndex& index, TrialRange range, int32_t threads,
                           const RareEventOptions& asked = {})
{
    const bool pair = c.terminals.size() == 2;
    const ParallelLinks merged = MergeParallelLinks(
        c.network, pair ? ReducedLinksOnPaths(c.network, c.terminals[0], c.terminals[1]) : std::vector<char>{});
    RareEventOptions options = asked;
    // options.parallel points at the local merged, which stays alive until RunRareEvents returns.
    options.parallel = &merged;
    MonteCarloControl control;
    control.threads = threads;
    return pair ? RunRareEvents(index, c.terminals[0], c.terminals[1], 11, range, c.times, control, options)
                : RunRareEvents(index, c.terminals, 11, range, c.times, control, options);
}

// On the merged network a set of parallel links is one element: the turnip
// born at its links' summed birth rate, the permutation estimate dying at
// -ln of its survival at t; what lies on no path goes. Both still estimate
// the whole network's U, and the MTTF is the trials'.
TEST(RareEvents, OnMergedParallelLinksBothEstimatorsMatchTheExactUnreliability)
{
    for (const MergedCase& c : MergedCases()) {
        const GraphIndex index = GraphIndex::Of(c.network);
        // Merged here without the path mask, only to check that each case has parallel links to
        // merge and loses links by it.
        const ParallelLinks merged = MergeParallelLinks(c.network);
        ASSERT_TRUE(merged.merged) << c.name;
        EXPECT_LT(merged.network.links.size(), c.network.links.size()) << c.name;
        // The trials take the same seed 11 as MergedRun, two-terminal or multi-terminal according
        // to the case.
        const std::vector<double> trials = c.terminals.size() == 2
                                               ? RunTrials(index, c.terminals[0], c.terminals[1], 11, {0, 20000}).times
                                               : RunTerminalTrials(index, c.terminals, 11, {0, 20000}).times;
        const RareEventSamples samples = MergedRun(c, index, {0, 20000}, 0);
        // On the merged network no orders of failure are recorded, which is why the MTTF below
        // falls back to the trials'.
        EXPECT_FALSE(samples.has_orders) << c.name;
        const RareEventSummary summary = SummarizeRareEvents(trials, samples);
        const FrontierDiagram diagram = c.terminals.size() == 2
                                            ? FrontierDiagram(c.network, c.terminals[0], c.terminals[1])
                                            : FrontierDiagram(c.network, c.terminals);
        for (size_t i = 0; i < c.times.size(); ++i) {
            const double exact = DiagramImportanceAt(diagram.Diagram(), c.times[i]).unreliability;
            const std::string what = c.name + " at t = " + std::to_string(c.times[i]);
            ExpectNear(Of(summary, i, Estimator::Permutation), exact, 0.2, what);
            ExpectNear(Of(summary, i, Estimator::Turnip), exact, 0.2, what);
        }
        const TrialSummary crude = Summarize(trials, {});
        // The MTTF must equal the crude trials' mean and interval exactly, not merely come close.
        EXPECT_EQ(summary.mttf.estimator, Estimator::Crude) << c.name;
        EXPECT_EQ(summary.mttf.mean, crude.Tc) << c.name;
        EXPECT_EQ(summary.mttf.ci95.low, crude.Tc_ci95.low) << c.name;
    }
}

TEST(RareEvents, MergedSamplesAreTheSameWhateverTheThreadsAndTheParts)
{
    for (const MergedCase& c : MergedCases()) {
        const GraphIndex index = GraphIndex::Of(c.network);
        const RareEventSamples one = MergedRun(c, index, {0, 700}, 1);
        const RareEventSamples many = MergedRun(c, index, {0, 700}, 4);
        EXPECT_EQ(one.permutation, many.permutation) << c.name;
        EXPECT_EQ(one.turnip, many.turnip) << c.name;
        EXPECT_EQ(one.permutation_work, many.permutation_work) << c.name;
        // The parts {0, 300} and {300, 400} join into trials 0 to 699, the same as the single run
        // of 700.
        RareEventSamples joined = MergedRun(c, index, {0, 300}, 4);
        const RareEventSamples second = MergedRun(c, index, {300, 400}, 4);
        joined.permutation.insert(joined.permutation.end(), second.permutation.begin(), second.permutation.end());
        joined.turnip.insert(joined.turnip.end(), second.turnip.begin(), second.turnip.end());
        EXPECT_EQ(joined.permutation, one.permutation) << c.name;
        EXPECT_EQ(joined.turnip, one.turnip) << c.name;
    }
}

// Each estimator left out is not run, and leaves the others' samples as
// they were, bit for bit: they draw from streams of their own. Without any
// beyond the crude share there is nothing to sample, and U is the trials'.
TEST(RareEvents, OnlyTheEstimatorsAskedForRun)
{
    struct Case {
        std::string name;
        bool permutation, turnip, merged;
    };
    const Case cases[] = {
        {"turnip alone", false, true, false},     {"crude alone", false, false, false},
        {"permutation alone", true, false, false}, {"turnip alone, merged", false, true, true},
        {"crude alone, merged", false, false, true}, {"permutation alone, merged", true, false, true},
    };
    // Case 3 is "a bundle with a bridge node", ending at terminals 0 and 3.
    const MergedCase bundle = MergedCases()[3];
    const GraphIndex index = GraphIndex::Of(bundle.network);
    const TrialRange range{0, 2000};
    const std::vector<double> trials = RunTrials(index, 0, 3, 11, range).times;
    // All estimators on, once unmerged and once merged, as the references each partial run is
    // compared with.
    const RareEventSamples whole = RunRareEvents(index, 0, 3, 11, range, bundle.times);
    const RareEventSamples merged = MergedRun(bundle, index, range, 0);
    for (const Case& c : cases) {
        RareEventOptions options;
        options.permutation = c.permutation;
        options.turnip = c.turnip;
        const RareEventSamples& all = c.merged ? merged : whole;
        const RareEventSamples some =
            c.merged ? MergedRun(bundle, index, range, 0, options) : RunRareEvents(index, 0, 3, 11, range, bundle.times, {}, options);
        EXPECT_EQ(some.range.count, range.count) << c.name;
        EXPECT_EQ(some.has_permutation, c.permutation) << c.name;
        EXPECT_EQ(some.permutation, c.permutation ? all.permutation : std::vector<double>{}) << c.name;
        EXPECT_EQ(some.mean_time, c.permutation ? all.mean_time : std::vector<double>{}) << c.name;
        EXPECT_EQ(some.turnip, c.turnip ? all.turnip : std::vector<double>{}) << c.name;
        EXPECT_EQ(some.turnip_work, c.turnip ? all.turnip_work : 0) << c.name;
        // Forcing the crude estimate makes the chosen U and interval depend on the trials alone,
        // so they must match the full run's whatever else ran.
        const RareEventSummary summary = SummarizeRareEvents(trials, some, Estimator::Crude);
        const RareEventSummary full = SummarizeRareEvents(trials, all, Estimator::Crude);
        for (size_t i = 0; i < bundle.times.size(); ++i) {
            // One crude estimate plus one for each sampled estimator that was asked for.
            EXPECT_EQ(summary.all[i].size(), 1u + c.permutation + c.turnip) << c.name;
            EXPECT_EQ(summary.chosen[i].U, full.chosen[i].U) << c.name;
            EXPECT_EQ(summary.chosen[i].ci95.high, full.chosen[i].ci95.high) << c.name;
        }
        // The MTTF comes from the permutation's orders only when the permutation ran on the
        // unmerged network; otherwise it is the crude one.
        const bool orders = c.permutation && !c.merged;
        EXPECT_EQ(summary.mttf.estimator, orders ? Estimator::Permutation : Estimator::Crude) << c.name;
        if (!c.permutation) {
            EXPECT_THROW(SummarizeRareEvents(trials, some, Estimator::Permutation), Exception) << c.name;
        }
    }
}

}  // namespace
}  // namespace velmira
