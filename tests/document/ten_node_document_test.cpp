// The ten-node document: a run, the exact diagram of the system it ran built
// once and kept, and what a refused run leaves as it was.
#include "document/ten_node_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/exception.h"
#include "model/recording_chart_sink.h"

namespace velmira {
namespace {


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
    document.State().jend = document.State().jstart;
    EXPECT_THROW(document.Run(chart), Exception);
    EXPECT_EQ(document.RunEnd(), 8);
    EXPECT_EQ(document.LastSummary().path_count, paths);
    EXPECT_EQ(&document.Exact(), exact);
}

TEST(TenNodeDocument, AsksTheSameSystemAsTheEnginesThemselves)
{
    TenNodeDocument document(3);
    RecordingChartSink chart;
    document.Run(chart);
    std::vector<double> x;
    for (const auto& point : chart.Points(Series::Line)) x.push_back(point.x);
    const Comparison& compared = document.CompareWithExact(x.data(), static_cast<int32_t>(x.size()));
    const ExactReliability exact(DefaultNetwork(), 0, 8);
    Comparison direct{};
    Compare(exact, document.State(), document.Workspace().trials, x.data(), static_cast<int32_t>(x.size()), direct);
    ASSERT_EQ(compared.count, direct.count);
    for (int32_t i = 0; i < direct.count; ++i) {
        EXPECT_EQ(compared.exact[i], direct.exact[i]) << i;
        EXPECT_EQ(compared.survival[i], direct.survival[i]) << i;
    }
    const ImportanceFindings found = document.Importance(2500.0, 2);
    const ImportanceFindings expected = FindImportance(exact, 2500.0, 2);
    ASSERT_EQ(found.at.elements.size(), expected.at.elements.size());
    for (size_t i = 0; i < expected.at.elements.size(); ++i)
        EXPECT_EQ(found.at.elements[i].birnbaum, expected.at.elements[i].birnbaum) << i;
    EXPECT_EQ(document.Importance(std::nullopt, 1).at.time, exact.Mttf()) << "no time: the exact MTTF";
}

}  // namespace
}  // namespace velmira
