// The ten-node document: a run, the series it keeps and the calls it passes
// on, the exact diagram of the system it ran built once and kept, and what a
// refused run leaves as it was.
#include "document/ten_node_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "model/chart_series_filler.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/recording_chart_sink.h"

namespace velmira {
namespace {

// The model's own run of what the document holds, with a generator seeded
// with seed: its calls into recorder and its series as a value.
ChartSeriesValue RunOfTheModel(const TenNodeDocument& document, uint32_t seed, RecordingChartSink& recorder)
{
    // Two runs of the model from fresh copies of the document's state: the first records its calls
    // into recorder, the second fills the series value. Both reuse one workspace, and each starts
    // its generator from seed.
    ModelState state = document.State();
    Random random(seed);
    auto workspace = std::make_unique<RunWorkspace>();
    RunModeling(state, document.Network(), random, *workspace, recorder);
    ChartSeriesValue value;
    ChartSeriesFiller filler(value);
    // A new copy of the state and a generator with the same seed make this run draw the same
    // numbers as the first. So the filled series is the one the recorded calls describe.
    ModelState again = document.State();
    Random same(seed);
    RunModeling(again, document.Network(), same, *workspace, filler);
    return value;
}

// Calls are compared one by one by kind, series and value, then the points of the line and the
// bars by x, y and label. Each size is asserted first, so a count mismatch stops before indexing
// past the shorter list.
void ExpectSameCalls(const RecordingChartSink& got, const RecordingChartSink& expected, const char* name)
{
    ASSERT_EQ(got.calls.size(), expected.calls.size()) << name;
    for (size_t i = 0; i < got.calls.size(); ++i) {
        EXPECT_EQ(got.calls[i].kind, expected.calls[i].kind) << name << " " << i;
        EXPECT_EQ(got.calls[i].series, expected.calls[i].series) << name << " " << i;
        EXPECT_EQ(got.calls[i].value, expected.calls[i].value) << name << " " << i;
    }
    for (Series series : {Series::Line, Series::Bars}) {
        ASSERT_EQ(got.Points(series).size(), expected.Points(series).size()) << name;
        for (size_t i = 0; i < got.Points(series).size(); ++i) {
            EXPECT_EQ(got.Points(series)[i].x, expected.Points(series)[i].x) << name << " " << i;
            EXPECT_EQ(got.Points(series)[i].y, expected.Points(series)[i].y) << name << " " << i;
            EXPECT_EQ(got.Points(series)[i].label, expected.Points(series)[i].label) << name << " " << i;
        }
    }
}

TEST(TenNodeDocument, KeepsTheRunsSeriesAndPassesEveryCallOnInTheRunsOrder)
{
    // Each case sets the number of bars, the recovery flag and the end node (jend) before a run.
    const struct Case {
        const char* name;
        int32_t nbars;
        uint8_t recovery;
        int32_t end;
    } cases[] = {{"default", 20, 0, 8}, {"repair, 7 bars", 7, 1, 8}, {"to node 5, the most bars", kMaxBars, 0, 5}};
    TenNodeDocument document(11);
    EXPECT_TRUE(document.LastSeries().line.empty() && document.LastSeries().bars.empty()) << "no run, no series";
    // The seed is incremented before each case, so the three cases use seeds 12, 13 and 14. The
    // document's generator and the reference run get the same seed.
    uint32_t seed = 11;
    for (const Case& c : cases) {
        document.State().nbars = c.nbars;
        document.State().recovery = c.recovery;
        document.State().jend = c.end;
        document.Generator() = Random(++seed);
        RecordingChartSink expected_calls;
        // The reference is computed before document.Run, from the same state and seed the document
        // is about to use.
        const ChartSeriesValue expected = RunOfTheModel(document, seed, expected_calls);

        RecordingChartSink shown;
        document.Run(shown);
        EXPECT_EQ(document.LastSeries(), expected) << c.name;
        // The bar count follows nbars exactly, including kMaxBars in the third case.
        EXPECT_EQ(document.LastSeries().bars.size(), static_cast<size_t>(c.nbars)) << c.name;
        ExpectSameCalls(shown, expected_calls, c.name);
    }

    // Without a sink of the caller's, the same series.
    document.Generator() = Random(seed);
    const ChartSeriesValue drawn = document.LastSeries();
    document.Run();
    EXPECT_EQ(document.LastSeries(), drawn);
}

// Setting ntests to 0 makes Run throw. The earlier series stays, and the refused sink gets no call
// at all, so the refusal comes before any drawing.
TEST(TenNodeDocument, ARefusedRunLeavesTheSeriesAndTheCallersChartUntouched)
{
    TenNodeDocument document(4);
    RecordingChartSink chart;
    document.Run(chart);
    const ChartSeriesValue kept = document.LastSeries();
    ASSERT_EQ(kept.bars.size(), 20u);
    document.State().ntests = 0;
    RecordingChartSink refused;
    EXPECT_THROW(document.Run(refused), Exception);
    EXPECT_EQ(document.LastSeries(), kept);
    EXPECT_TRUE(refused.calls.empty());
}


// Exact throws before any run. After a run, two calls return the same object, so the diagram is
// built once. A run to node 7 rebuilds it for that end.
TEST(TenNodeDocument, BuildsTheExactDiagramOfTheRunsSystemOnceAndAgainAfterTheNextRun)
{
    TenNodeDocument document(1);
    EXPECT_THROW(document.Exact(), Exception) << "no run, no system";
    RecordingChartSink chart;
    document.Run(chart);
    const ExactReliability* first = &document.Exact();
    EXPECT_EQ(&document.Exact(), first);
    EXPECT_EQ(first->Mttf(), ExactReliability(DefaultNetwork(), 0, 8).Mttf());

    document.State().jend = 7;
    document.Run(chart);
    EXPECT_EQ(document.RunEnd(), 7);
    EXPECT_EQ(document.Exact().Mttf(), ExactReliability(DefaultNetwork(), 0, 7).Mttf());
}

TEST(TenNodeDocument, ARefusedRunLeavesTheLastRunAndWhatIsKnownOfIt)
{
    TenNodeDocument document(2);
    RecordingChartSink chart;
    const int32_t paths = document.Run(chart).path_count;
    const ExactReliability* exact = &document.Exact();
    // An end equal to the start is refused. RunEnd stays 8, the summary keeps its path count, and
    // Exact keeps the same object from the last good run.
    document.State().jend = document.State().jstart;
    EXPECT_THROW(document.Run(chart), Exception);
    EXPECT_EQ(document.RunEnd(), 8);
    EXPECT_EQ(document.LastSummary().path_count, paths);
    EXPECT_EQ(&document.Exact(), exact);
}

// Before CompareWithExact, TrialComparison has no exact values. Afterwards, the comparison must
// equal a direct Compare over the same diagram, state, trials and the line's x points.
TEST(TenNodeDocument, AsksTheSameSystemAsTheEnginesThemselves)
{
    TenNodeDocument document(3);
    document.Run();
    std::vector<double> x;
    for (const ChartPoint& point : document.LastSeries().line) x.push_back(point.x);
    EXPECT_FALSE(document.TrialComparison().has_exact);
    const Comparison& compared = document.CompareWithExact();
    EXPECT_TRUE(compared.has_exact);
    const ExactReliability exact(DefaultNetwork(), 0, 8);
    Comparison direct{};
    Compare(exact, document.State(), document.Workspace().trials, x.data(), static_cast<int32_t>(x.size()), direct);
    ASSERT_EQ(compared.count, direct.count);
    for (int32_t i = 0; i < direct.count; ++i) {
        EXPECT_EQ(compared.exact[i], direct.exact[i]) << i;
        EXPECT_EQ(compared.survival[i], direct.survival[i]) << i;
    }
    EXPECT_EQ(compared.exact_mttf, direct.exact_mttf);
    EXPECT_EQ(document.ExactRefusal(), nullptr);
    const ImportanceFindings found = document.Importance(2500.0, 2);
    const ImportanceFindings expected = FindImportance(exact, 2500.0, 2);
    ASSERT_EQ(found.at.elements.size(), expected.at.elements.size());
    for (size_t i = 0; i < expected.at.elements.size(); ++i)
        EXPECT_EQ(found.at.elements[i].birnbaum, expected.at.elements[i].birnbaum) << i;
    // With no time given, importance is found at the exact diagram's MTTF.
    EXPECT_EQ(document.Importance(std::nullopt, 1).at.time, exact.Mttf()) << "no time: the exact MTTF";
}

// Past the exact engine's limits the trials' comparison stands alone, and
// the refusal is kept for the view that says why.
TEST(TenNodeDocument, ARefusedDiagramLeavesTheTrialsComparisonAndItsReason)
{
    // On a network too wide for the exact engine, the run still completes, but CompareWithExact
    // throws. The refusal is kept as an exception that can be rethrown.
    TenNodeDocument document(3);
    document.Network() = TooWideDiagramNetwork();
    document.State().jend = 9;
    document.Run();
    EXPECT_THROW(document.CompareWithExact(), ExactLimitError);
    ASSERT_NE(document.ExactRefusal(), nullptr);
    EXPECT_THROW(std::rethrow_exception(document.ExactRefusal()), ExactLimitError);
    const Comparison& trials = document.TrialComparison();
    EXPECT_FALSE(trials.has_exact);
    EXPECT_GT(trials.count, 0);
    // At t = 0 no trial has failed, so the first survival value is 1.
    EXPECT_EQ(trials.survival[0], 1.0) << "every trial lasts past t = 0";

    // Going back to the default network to node 8 and running again clears the kept refusal, and
    // the exact comparison becomes available.
    document.Network() = DefaultNetwork();
    document.State().jend = 8;
    document.Run();
    EXPECT_EQ(document.ExactRefusal(), nullptr) << "a new run, a new system";
    EXPECT_TRUE(document.CompareWithExact().has_exact);
}

}  // namespace
}  // namespace velmira
