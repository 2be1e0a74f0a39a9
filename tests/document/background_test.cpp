// A document's trials, the rare-event estimators after them, and its exact
// values on a thread of their own, polled as the window polls them: the
// results are the document's own, a stop keeps an unbroken prefix or ends the
// build, a refusal made on the worker comes back to the caller, and
// destroying a run still going stops it and waits.
// Under ThreadSanitizer (./test.sh --thread-sanitize) these are the worker
// threads' tests without a window.
#include "document/background_exact.h"
#include "document/background_trials.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "graph/frontier_diagram.h"
#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/rare_event_run.h"
#include "tests/graph/frontier_fixtures.h"

namespace velmira {
namespace {

// Reads what a front end reads while the worker runs, until it has finished.
template <typename Background>
void PollUntilFinished(const Background& background)
{
    while (!background.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ExactJob CurveAt(std::vector<double> x)
{
    ExactJob job;
    job.x = std::move(x);
    return job;
}

void PollTrialsUntilFinished(const BackgroundTrials& trials)
{
    int64_t last = 0;
    while (!trials.Finished()) {
        const int64_t done = trials.Done();
        EXPECT_GE(done, last) << "the trials done never go back";
        EXPECT_LE(done, trials.Asked());
        last = done;
        static_cast<void>(trials.SecondsLeft());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(BackgroundTrials, GiveTheDocumentsOwnRun)
{
    const GeneralNetwork network = Grid(6, 6, 1e-4, 2e-4);
    NetworkDocument document(network, "grid");
    document.SetPair("n0", "n35");
    BackgroundTrials trials(document, 3, {0, 5000}, 2);
    EXPECT_EQ(trials.Asked(), 5000);
    PollTrialsUntilFinished(trials);
    const TrialTimes& times = trials.Result();
    ASSERT_TRUE(times.Complete());
    EXPECT_EQ(trials.Done(), 5000);
    EXPECT_EQ(&times, &document.Trials());
    EXPECT_EQ(document.Seed(), 3u);

    NetworkDocument direct(network, "grid");
    direct.SetPair("n0", "n35");
    MonteCarloControl one;
    one.threads = 1;
    EXPECT_EQ(direct.RunMonteCarlo(3, {0, 5000}, one).times, times.times);
}

TEST(BackgroundTrials, AStopKeepsAnUnbrokenPrefix)
{
    const GeneralNetwork network = Grid(60, 60, 1e-4, 2e-4);
    NetworkDocument document(network, "grid");
    document.SetPair("n0", "n3599");
    BackgroundTrials trials(document, 11, {0, 1000000}, 2);
    while (trials.Done() == 0 && !trials.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    trials.Stop();
    PollTrialsUntilFinished(trials);
    const TrialTimes& kept = trials.Result();
    EXPECT_FALSE(kept.Complete());
    ASSERT_GT(kept.range.count, 0);
    EXPECT_EQ(kept.asked, 1000000);
    const TrialTimes whole = RunTrials(GraphIndex::Of(network), 0, 3599, 11, {0, kept.range.count});
    EXPECT_EQ(whole.times, kept.times);
}

TEST(BackgroundTrials, ARefusedPairComesBackFromTheWorker)
{
    NetworkDocument document(Grid(3, 3, 1e-4, 2e-4), "grid");
    document.SetPair("n4", "n4");
    BackgroundTrials trials(document, 1, {0, 100}, 2);
    PollTrialsUntilFinished(trials);
    EXPECT_THROW(trials.Result(), Exception);
    EXPECT_EQ(trials.Done(), 0);
}

TEST(BackgroundTrials, DestroyedWhileRunningStopsAndWaits)
{
    NetworkDocument document(Grid(60, 60, 1e-4, 2e-4), "grid");
    document.SetPair("n0", "n3599");
    {
        BackgroundTrials trials(document, 5, {0, 1000000}, 2);
        while (trials.Done() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread has ended: the document is the caller's again, with the prefix it kept.
    EXPECT_FALSE(document.Trials().Complete());
    EXPECT_GT(document.Trials().range.count, 0);
    EXPECT_EQ(document.Trials().times.size(), static_cast<size_t>(document.Trials().range.count));
}

// Mission times that say which trials they were worked out from.
RareEventPhase TimesAfter(std::vector<double> times, int64_t* trials_seen, bool turnip = true)
{
    RareEventPhase rare;
    rare.times = [times = std::move(times), trials_seen](const TrialTimes& trials) {
        *trials_seen = trials.Complete() ? trials.range.count : -1;
        return times;
    };
    rare.options.turnip = turnip;
    return rare;
}

// The estimators start once the trials are done, at the times worked out
// from all of them, and give the document's own samples.
TEST(BackgroundTrials, TheRareEventsFollowTheWholeTrials)
{
    const GeneralNetwork network = Grid(4, 4, 1e-4, 2e-4);
    NetworkDocument document(network, "grid");
    document.SetPair("n0", "n15");
    int64_t seen = 0;
    BackgroundTrials run(document, 3, {0, 4000}, 2, TimesAfter({10.0, 300.0}, &seen));
    while (!run.Finished()) {
        if (run.CurrentPhase() == BackgroundTrials::Phase::RareEvents) {
            EXPECT_EQ(run.Done(), 4000) << "the trials ended first";
            EXPECT_EQ(run.RareAsked(), 4000);
            EXPECT_LE(run.RareDone(), 4000);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(seen, 4000);
    EXPECT_EQ(run.CurrentPhase(), BackgroundTrials::Phase::RareEvents);
    ASSERT_TRUE(run.RareEventsRan());
    const RareEventSamples& samples = run.RareResult();
    EXPECT_TRUE(samples.Complete());
    EXPECT_EQ(run.RareDone(), 4000);
    EXPECT_TRUE(document.HasRareEvents());

    NetworkDocument direct(network, "grid");
    direct.SetPair("n0", "n15");
    MonteCarloControl one;
    one.threads = 1;
    direct.RunMonteCarlo(3, {0, 4000}, one);
    const RareEventSamples& expected = direct.RunRareEvents({10.0, 300.0}, one);
    EXPECT_EQ(samples.permutation, expected.permutation);
    EXPECT_EQ(samples.turnip, expected.turnip);
    EXPECT_FALSE(samples.turnip.empty());
    EXPECT_EQ(samples.mean_time, expected.mean_time);
}

// A stop while the estimators run keeps the samples of an unbroken prefix,
// with the options the phase was given; the trials stay whole.
TEST(BackgroundTrials, AStopDuringTheRareEventsKeepsTheirPrefix)
{
    const GeneralNetwork network = Grid(60, 60, 1e-4, 2e-4);
    NetworkDocument document(network, "grid");
    document.SetPair("n0", "n3599");
    std::vector<double> times;
    for (int i = 0; i <= 40; ++i) times.push_back(5000.0 * std::pow(10.0, (i - 40) / 10.0));
    int64_t seen = 0;
    BackgroundTrials run(document, 7, {0, 2000}, 2, TimesAfter(times, &seen, false));
    while (run.RareDone() == 0 && !run.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.Stop();
    PollUntilFinished(run);
    EXPECT_TRUE(run.Result().Complete());
    const RareEventSamples& kept = run.RareResult();
    EXPECT_FALSE(kept.Complete());
    ASSERT_GT(kept.range.count, 0);
    EXPECT_EQ(kept.asked, 2000);
    EXPECT_TRUE(kept.turnip.empty());
    MonteCarloControl one;
    one.threads = 1;
    const RareEventSamples whole = RunRareEvents(GraphIndex::Of(network), 0, 3599, 7, {0, kept.range.count}, times, one,
                                                 RareEventOptions{false});
    EXPECT_EQ(whole.permutation, kept.permutation);
    EXPECT_EQ(whole.mean_time, kept.mean_time);
}

// A stop during the trials meant the whole run: the estimators never start.
TEST(BackgroundTrials, AStopDuringTheTrialsLeavesTheRareEventsOut)
{
    NetworkDocument document(Grid(60, 60, 1e-4, 2e-4), "grid");
    document.SetPair("n0", "n3599");
    int64_t seen = 0;
    BackgroundTrials run(document, 11, {0, 1000000}, 2, TimesAfter({100.0}, &seen));
    while (run.Done() == 0 && !run.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.Stop();
    PollUntilFinished(run);
    EXPECT_FALSE(run.Result().Complete());
    EXPECT_EQ(seen, 0) << "the times were never asked for";
    EXPECT_EQ(run.CurrentPhase(), BackgroundTrials::Phase::Trials);
    EXPECT_FALSE(run.RareEventsRan());
    EXPECT_THROW(run.RareResult(), Exception);
    EXPECT_FALSE(document.HasRareEvents());
}

TEST(BackgroundExact, GivesTheDocumentsOwnValues)
{
    const GeneralNetwork network = Grid(4, 4, 1e-4, 2e-4);
    NetworkDocument document(network, "grid");
    document.SetPair("n0", "n15");
    const std::vector<double> x = {0.0, 1000.0, 3000.0};
    BackgroundExact exact(document, CurveAt(x));
    PollUntilFinished(exact);
    const NetworkExact& values = exact.Result();
    const FrontierDiagram diagram(network, 0, 15);
    EXPECT_EQ(values.mttf, diagram.Mttf());
    ASSERT_EQ(values.curve.size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(values.curve[i].first, x[i]);
        EXPECT_EQ(values.curve[i].second, diagram.Reliability(x[i]));
    }
    // The diagram built on the worker is the document's from now on.
    EXPECT_EQ(document.ExactDiagram().Mttf(), diagram.Mttf());
}

TEST(BackgroundExact, ARefusalMadeOnTheWorkerIsTheDocuments)
{
    NetworkDocument document(Grid(260, 260, 1e-4, 1e-4), "wide");
    document.SetPair("n0", "n67599");
    BackgroundExact exact(document, CurveAt({0.0}));
    PollUntilFinished(exact);
    try {
        exact.Result();
        ADD_FAILURE() << "accepted";
    } catch (const ExactLimitError& e) {
        EXPECT_EQ(e.Which(), ExactLimitError::Limit::Width);
    }
    EXPECT_THROW(document.ExactDiagram(), ExactLimitError) << "kept with the document";
}

TEST(BackgroundExact, AStopEndsTheBuild)
{
    NetworkDocument document(Grid(40, 40, 1e-4, 1e-4), "grid");
    document.SetPair("n0", "n1599");
    BackgroundExact exact(document, CurveAt({0.0}));
    while (exact.Nodes() == 0 && !exact.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    exact.Stop();
    PollUntilFinished(exact);
    EXPECT_THROW(exact.Result(), DiagramStopped);
}

// The findings after the curve, at the exact MTTF: the document's own; a
// stop during them leaves the curve and refuses only the findings.
TEST(BackgroundExact, WorksOutTheFindingsAfterTheCurve)
{
    const GeneralNetwork network = Grid(4, 4, 1e-4, 2e-4);
    NetworkDocument document(network, "grid");
    document.SetPair("n0", "n15");
    ExactJob job = CurveAt({1000.0});
    job.findings = true;
    job.cut_order = 2;
    BackgroundExact exact(document, job);
    PollUntilFinished(exact);
    const NetworkFindings& found = exact.Findings();
    NetworkDocument direct(network, "direct");
    direct.SetPair("n0", "n15");
    const NetworkFindings expected = direct.FindingsAt(direct.ExactMttf(), 2);
    EXPECT_EQ(found.at.time, expected.at.time);
    ASSERT_EQ(found.mttf_effects.size(), expected.mttf_effects.size());
    for (size_t i = 0; i < expected.mttf_effects.size(); ++i)
        EXPECT_EQ(found.mttf_effects[i].dmttf_drate, expected.mttf_effects[i].dmttf_drate);
    EXPECT_EQ(found.cut_sets.listed, expected.cut_sets.listed);

    // The diagram known already, the worker has only the findings to do
    // (about a quarter of a second here): a stop at once ends them.
    NetworkDocument big(Grid(7, 7, 1e-4, 2e-4), "grid");
    big.SetPair("n0", "n48");
    big.ExactDiagram();
    ExactJob findings;
    findings.curve = false;
    findings.findings = true;
    BackgroundExact stopped(big, findings);
    stopped.Stop();
    PollUntilFinished(stopped);
    EXPECT_NO_THROW(stopped.Result()) << "no curve was asked for, and none refused";
    EXPECT_THROW(stopped.Findings(), DiagramStopped);
}

}  // namespace
}  // namespace velmira
