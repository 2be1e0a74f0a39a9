/*
 * Checks BuildChartSeries by recording every call it makes on a sink. A servable run always clears
 * the bars, then the line, then sets the bottom axis maximum, and only then adds the line points
 * followed by the bars. A second group of cases checks the values themselves: a single path
 * follows exp(-lambda t), and with repair the rate is scaled by 0.2 * 0.97. A third group checks
 * refusal, where bad time ranges or bar counts leave only the clears and the maximum. The last
 * group checks extreme tables and widths, which must stay within the bar and line limits.
 */
#include "model/chart_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/paths.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/recording_chart_sink.h"

using namespace velmira;

namespace {

// Only the path table, Tmax and nbars are set here; every other field keeps the default of
// ModelState, including ntests and recovery.
ModelState WithPaths(const NetworkDescription& n, int32_t start, int32_t end, double tmax, int32_t nbars)
{
    ModelState s;
    FindPaths(s.path_table, start, end, n.connectivity);
    s.Tmax = tmax;
    s.nbars = nbars;
    return s;
}

void ExpectCallOrder(const RecordingChartSink& sink)
{
    using Call = RecordingChartSink::Call;
    // The first three calls are fixed, so anything shorter fails before they are indexed.
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[0].kind, Call::Clear);
    EXPECT_EQ(sink.calls[0].series, Series::Bars);
    EXPECT_EQ(sink.calls[1].kind, Call::Clear);
    EXPECT_EQ(sink.calls[1].series, Series::Line);
    EXPECT_EQ(sink.calls[2].kind, Call::Maximum);
    // Line points are skipped first and bar points second, so a line point after any bar stops the
    // scan before the end.
    size_t i = 3;
    while (i < sink.calls.size() && sink.calls[i].series == Series::Line) ++i;
    while (i < sink.calls.size() && sink.calls[i].series == Series::Bars) ++i;
    EXPECT_EQ(i, sink.calls.size()) << "line points first, then the bars, nothing else";
}

TEST(BuildChartSeries, DefaultNetworkWithAndWithoutRepair)
{
    for (uint8_t recovery : {0, 1}) {
        ModelState s = WithPaths(DefaultNetwork(), 0, 8, 31234.5, 20);
        s.recovery = recovery;
        RecordingChartSink sink;
        BuildChartSeries(s, DefaultNetwork(), sink);
        ExpectCallOrder(sink);
        const auto& line = sink.Points(Series::Line);
        const auto& bars = sink.Points(Series::Bars);
        EXPECT_EQ(sink.bottom_maximum, 31234.5);
        // Without repair the line points are 0.2 * w apart, so 20 bars give about 100 points;
        // whether the last rounded sample still falls below Tmax decides between 100 and 101.
        EXPECT_TRUE(line.size() == 100 || line.size() == 101) << line.size();
        ASSERT_EQ(bars.size(), 20u);
        EXPECT_EQ(line[0].x, 0.0);
        EXPECT_EQ(line[0].y, 1.0);
        EXPECT_EQ(line[0].label, "");
        const double w = 31234.5 / 20;
        // The first bar is centred half a width in, but its height is the sample at t = 0, which
        // is 1.
        EXPECT_EQ(bars[0].x, w * 0.5);
        EXPECT_EQ(bars[0].y, 1.0);
        long labels = 0;
        for (size_t b = 0; b < bars.size(); ++b) {
            labels += std::stol(bars[b].label);
            EXPECT_EQ(bars[b].colour, kSeriesOwnColour);
            if (b > 0) {
                EXPECT_LT(bars[b - 1].x, bars[b].x);
                EXPECT_LE(bars[b].y, bars[b - 1].y);
            }
            // The bar heights are the ones BuildChartSeries writes into the state's histogram.
            EXPECT_EQ(bars[b].y, s.histogram[b]);
        }
        // Each label is a share of ntests rounded down by less than one, so 20 labels together
        // fall short by less than 20.
        EXPECT_LE(labels, s.ntests);
        EXPECT_GT(labels, s.ntests - 20);
        for (size_t p = 1; p < line.size(); ++p) {
            // with repair the line runs to about 5 * Tmax, its points w apart
            EXPECT_NEAR(line[p].x - line[p - 1].x, recovery ? w : 0.2 * w, 1e-9 * w);
        }
        // With repair the line spans about 5 * Tmax, so dividing its last x by 5 brings it back to
        // the time scale of the bars.
        const double last_t = recovery ? line.back().x / 5 : line.back().x;
        EXPECT_LT(last_t, 31234.5);
        EXPECT_GE(last_t, 31234.5 - 0.2 * w * (1 + 1e-9));
    }
}

TEST(BuildChartSeries, SinglePathFollowsTheExponential)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 3, 7);
    const double lambda = (n.jfr[3] + n.jfr[7]) + n.frtie;
    ModelState s = WithPaths(n, 3, 7, 40000.0, 8);
    s.ntests = 1000;
    RecordingChartSink sink;
    BuildChartSeries(s, n, sink);
    for (const auto& p : sink.Points(Series::Line)) EXPECT_NEAR(p.y, std::exp(-lambda * p.x), 1e-12) << p.x;
    const double w = 40000.0 / 8;
    double sum = 0;
    // With w = 5000, the bar samples are taken at t = 0, 5000, ..., 35000.
    for (int b = 0; b < 8; ++b) sum += std::exp(-lambda * b * w);  // t reaches 40000 exactly: 8 samples
    // Line points are 0.2 * 5000 = 1000 apart and stay below 40000, so x runs over 0, 1000, ...,
    // 39000.
    ASSERT_EQ(sink.Points(Series::Line).size(), 40u);
    for (size_t b = 0; b < sink.Points(Series::Bars).size(); ++b) {
        const auto& bar = sink.Points(Series::Bars)[b];
        EXPECT_NEAR(bar.y, std::exp(-lambda * b * w), 1e-12);
        // A bar's label is its share of the 1000 tests, in proportion to its sample over the sum
        // of all eight. It may fall short by up to one, but it never goes over.
        const double share = 1000 * bar.y / sum;
        EXPECT_NEAR(std::stod(bar.label), share, 1.0) << b;
        EXPECT_LE(std::stod(bar.label), share + 1e-9) << b;
    }
}

TEST(BuildChartSeries, RepairScalesTheRatesOfLineAndBars)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    const double lambda = (n.jfr[0] + n.jfr[1]) + n.frtie;
    ModelState s = WithPaths(n, 0, 1, 10000.0, 10);
    s.recovery = 1;
    RecordingChartSink sink;
    BuildChartSeries(s, n, sink);
    for (const auto& p : sink.Points(Series::Line)) EXPECT_NEAR(p.y, std::exp(-0.2 * 0.97 * lambda * p.x), 1e-12);
    for (size_t b = 0; b < sink.Points(Series::Bars).size(); ++b)
        EXPECT_NEAR(sink.Points(Series::Bars)[b].y, std::exp(-0.2 * 0.97 * lambda * b * 1000.0), 1e-12);
}

TEST(BuildChartSeries, UnservableRunsClearTheChartAndAddNothing)
{
    struct Case {
        const char* name;
        double tmax;
        int32_t nbars;
    } cases[] = {{"Tmax 0", 0.0, 20},          {"Tmax negative", -3e-10, 20},  {"Tmax NaN", NAN, 20},
                 {"Tmax infinite", INFINITY, 20}, {"no bars", 100.0, 0},          {"too many bars", 100.0, 500}};
    for (const Case& c : cases) {
        ModelState s = WithPaths(DefaultNetwork(), 0, 8, c.tmax, c.nbars);
        RecordingChartSink sink;
        // This point is stale, so an empty result proves the clear reached the sink rather than
        // nothing having been added.
        sink.Points(Series::Bars).push_back({1, 1, "old", 0});
        BuildChartSeries(s, DefaultNetwork(), sink);
        ASSERT_EQ(sink.calls.size(), 3u) << c.name;
        EXPECT_TRUE(sink.Points(Series::Bars).empty() && sink.Points(Series::Line).empty()) << c.name;
        // The maximum is passed on bit for bit even when refused; memcmp is used because a NaN
        // never equals itself.
        EXPECT_EQ(std::memcmp(&sink.bottom_maximum, &c.tmax, sizeof(double)), 0) << c.name;
    }
}

TEST(BuildChartSeries, ExtremeInputsStayInsideTheArrays)
{
    // A table with no closing row, all ten-node paths; the most bars; a time
    // range so small that the bar width underflows to 0.
    ModelState full;
    // Each row lists every node in order and none is left as a closing row, so the path table is
    // as full as it can be.
    for (auto& row : full.path_table.row)
        for (int32_t slot = 0; slot < kNodeCount; ++slot) row[slot] = slot;
    full.Tmax = 1e6;
    full.nbars = kMaxBars;
    RecordingChartSink sink;
    BuildChartSeries(full, DefaultNetwork(), sink);
    EXPECT_EQ(sink.Points(Series::Bars).size(), static_cast<size_t>(kMaxBars));
    EXPECT_LE(sink.Points(Series::Line).size(), static_cast<size_t>(5 * kMaxBars + 1));

    ModelState tiny = WithPaths(DefaultNetwork(), 0, 8, 5e-324, 20);
    RecordingChartSink tiny_sink;
    BuildChartSeries(tiny, DefaultNetwork(), tiny_sink);
    // A width of 0 does not move the sample time forward, yet the line still stops within a
    // bounded count.
    EXPECT_LE(tiny_sink.Points(Series::Line).size(), 105u);
    EXPECT_EQ(tiny_sink.Points(Series::Bars).size(), 20u);

    // Start and end are the same node, so FindPaths yields no path.
    ModelState none = WithPaths(DefaultNetwork(), 4, 4, 100.0, 5);  // no path: every sample 0
    RecordingChartSink none_sink;
    BuildChartSeries(none, DefaultNetwork(), none_sink);
    for (const auto& bar : none_sink.Points(Series::Bars)) EXPECT_EQ(bar.label, "0");
}

}  // namespace
