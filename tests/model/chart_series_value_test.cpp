// The chart series as a value: what the filler keeps of a run's calls, against
// the recorder of every call, and when two values are the same.
#include "model/chart_series_filler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "model/chart_series_value.h"
#include "model/paths.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/recording_chart_sink.h"

using namespace velmira;

namespace {

// This builds a state over the default network, with its path table from FindPaths and the given
// range, bar count and repair flag.
ModelState WithPaths(int32_t start, int32_t end, double tmax, int32_t nbars, uint8_t recovery)
{
    ModelState s;
    FindPaths(s.path_table, start, end, DefaultNetwork().connectivity);
    s.Tmax = tmax;
    s.nbars = nbars;
    s.recovery = recovery;
    return s;
}

// The state is taken by value because BuildChartSeries writes into it. The value returned holds
// only what the filler kept of one run.
ChartSeriesValue Filled(ModelState s)
{
    ChartSeriesValue value;
    ChartSeriesFiller filler(value);
    BuildChartSeries(s, DefaultNetwork(), filler);
    return value;
}

// The label starts zeroed and at most kLabelSize - 1 bytes are copied, so its last byte stays NUL.
SeriesPoint Labelled(double x, double y, const char* label)
{
    SeriesPoint point{x, y, {}};
    std::strncpy(point.label, label, kLabelSize - 1);
    return point;
}

TEST(ChartSeriesFiller, KeepsEveryPointARunAddsInItsOrder)
{
    const struct Case {
        const char* name;
        ModelState state;
    } cases[] = {
        {"default", WithPaths(0, 8, 31234.5, 20, 0)},
        {"repair", WithPaths(0, 8, 31234.5, 20, 1)},
        {"one bar", WithPaths(2, 5, 25000.0, 1, 0)},
        {"the most bars", WithPaths(0, 8, 1e6, kMaxBars, 1)},
        // The bar width underflows to 0: the line gets its most points.
        {"the most line points", WithPaths(0, 8, 5e-324, kMaxBars, 0)},
        {"no path", WithPaths(4, 4, 100.0, 5, 0)},
        {"refused maximum", WithPaths(0, 8, NAN, 20, 0)},
    };
    for (const Case& c : cases) {
        // Each case is run twice from the same input, once into the recorder on this copy and once
        // into the filler through Filled.
        ModelState recorded_state = c.state;
        RecordingChartSink recorder;
        BuildChartSeries(recorded_state, DefaultNetwork(), recorder);
        const ChartSeriesValue value = Filled(c.state);

        // A bitwise comparison lets the NaN maximum of the refused case match.
        EXPECT_EQ(std::memcmp(&value.bottom_maximum, &recorder.bottom_maximum, sizeof(double)), 0) << c.name;
        for (Series series : {Series::Line, Series::Bars}) {
            const auto& expected = recorder.Points(series);
            const auto& kept = value.Points(series);
            ASSERT_EQ(kept.size(), expected.size()) << c.name;
            for (size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(kept[i].x, expected[i].x) << c.name << " " << i;
                EXPECT_EQ(kept[i].y, expected[i].y) << c.name << " " << i;
                EXPECT_EQ(std::string(kept[i].Label()), expected[i].label) << c.name << " " << i;
                EXPECT_EQ(kept[i].colour, expected[i].colour) << c.name << " " << i;
            }
        }
    }
    // The underflowing width fills the line to exactly kMaxLinePoints.
    EXPECT_EQ(Filled(WithPaths(0, 8, 5e-324, kMaxBars, 0)).line.size(), static_cast<size_t>(kMaxLinePoints));
}

TEST(ChartSeriesFiller, ANewRunReplacesTheSeriesItFills)
{
    // The value already holds a 20-bar run with repair. A second, smaller run must leave nothing
    // of it behind.
    ChartSeriesValue value = Filled(WithPaths(0, 8, 31234.5, 20, 1));
    ModelState second = WithPaths(2, 5, 1000.0, 7, 0);
    ChartSeriesFiller filler(value);
    BuildChartSeries(second, DefaultNetwork(), filler);
    EXPECT_EQ(value, Filled(WithPaths(2, 5, 1000.0, 7, 0)));
    EXPECT_EQ(value.bars.size(), 7u);
}

TEST(ChartSeriesFiller, KeepsLabelsAndColoursAndClearsOnlyTheSeriesNamed)
{
    ChartSeriesValue value;
    ChartSeriesFiller filler(value);
    // This colour is an arbitrary value that the filler must keep as given.
    filler.AddPoint(Series::Bars, Labelled(1.5, 0.25, "17"), 0x00ff0000);
    filler.AddPoint(Series::Line, Labelled(2.0, 0.5, ""), kSeriesOwnColour);
    filler.SetBottomMaximum(42.0);
    EXPECT_EQ(value.bottom_maximum, 42.0);
    ASSERT_EQ(value.bars.size(), 1u);
    EXPECT_EQ(value.bars[0].Label(), "17");
    EXPECT_EQ(value.bars[0].colour, 0x00ff0000u);
    EXPECT_EQ(value.bars[0].x, 1.5);
    EXPECT_EQ(value.bars[0].y, 0.25);

    // Only the named series is cleared.
    filler.ClearSeries(Series::Line);
    EXPECT_TRUE(value.line.empty());
    EXPECT_EQ(value.bars.size(), 1u) << "the bars are not the line";
    filler.ClearSeries(Series::Bars);
    EXPECT_TRUE(value.bars.empty());
    EXPECT_EQ(value.bottom_maximum, 42.0) << "clearing a series leaves the axis";

    // A label that breaks the sink's promise of a NUL is cut, not read past.
    SeriesPoint unterminated{0.0, 0.0, {}};
    // Every byte is filled, including the one that would hold the NUL.
    std::memset(unterminated.label, '9', kLabelSize);
    filler.AddPoint(Series::Bars, unterminated, 0);
    // The kept label is cut to kLabelSize - 1 characters.
    EXPECT_EQ(value.bars[0].Label(), std::string(kLabelSize - 1, '9'));
}

TEST(ChartSeriesValue, IsTheSameOnlyWhenEveryPartIsTheSame)
{
    const ChartSeriesValue base = Filled(WithPaths(0, 8, 31234.5, 20, 0));
    // At least two line points are needed because the changes below touch line[1].
    ASSERT_GE(base.line.size(), 2u);
    const struct Change {
        const char* name;
        std::function<void(ChartSeriesValue&)> apply;
    } changes[] = {
        {"bottom maximum", [](ChartSeriesValue& v) { v.bottom_maximum += 1.0; }},
        {"a line x", [](ChartSeriesValue& v) { v.line[1].x = std::nextafter(v.line[1].x, 1e300); }},
        {"a bar y", [](ChartSeriesValue& v) { v.bars[3].y = -v.bars[3].y; }},
        {"a bar label", [](ChartSeriesValue& v) { v.bars[0].label[0] = v.bars[0].label[0] == '1' ? '2' : '1'; }},
        {"a longer label", [](ChartSeriesValue& v) { std::strcat(v.bars[0].label, "0"); }},
        {"a colour", [](ChartSeriesValue& v) { v.line[0].colour = 0x000000ff; }},
        {"one point fewer", [](ChartSeriesValue& v) { v.bars.pop_back(); }},
        {"a point moved to the other series", [](ChartSeriesValue& v) {
             // The total number of points stays the same, so equality has to compare each series
             // on its own.
             v.bars.push_back(v.line.back());
             v.line.pop_back();
         }},
    };
    for (const Change& c : changes) {
        ChartSeriesValue changed = base;
        EXPECT_TRUE(changed == base) << c.name << ": a copy is the same";
        c.apply(changed);
        EXPECT_FALSE(changed == base) << c.name;
        EXPECT_TRUE(changed != base) << c.name;
    }

    // Bit for bit: a maximum that is not a number is the same as itself.
    ChartSeriesValue unservable = Filled(WithPaths(0, 8, NAN, 20, 0));
    // Two NaN maxima count as the same because the comparison is bit for bit.
    EXPECT_EQ(unservable, Filled(WithPaths(0, 8, NAN, 20, 0)));
    // -0.0 equals 0.0 as a number but differs in its sign bit, so the two values differ.
    unservable.bottom_maximum = -0.0;
    EXPECT_NE(unservable, Filled(WithPaths(0, 8, 0.0, 20, 0)));
}

}  // namespace
