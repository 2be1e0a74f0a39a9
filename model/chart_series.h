// The two chart series of a run: the analytic probability that at least one path
// still works (each path a chain of its nodes and links, the paths in parallel)
// as a line, and the same probability sampled at the start of each bar as
// labelled bars. The model reaches the chart only through ChartSink.
#pragma once

#include <cstdint>

#include "model/model_state.h"
#include "model/network.h"

namespace velmira {

// The two series of the chart, at their positions in it.
enum class Series : int32_t { Bars = 0, Line = 1 };
constexpr uint32_t kSeriesOwnColour = 0x20000000;  // "draw in the series' own colour"
constexpr int32_t kLabelSize = 16;                 // room for any 32-bit integer text
// The most points a run's line can have: five per bar and one for rounding.
constexpr int32_t kMaxLinePoints = 5 * kMaxBars + 5;

struct SeriesPoint {
    double x;
    double y;
    char label[kLabelSize];  // NUL-terminated; empty for the line
};

class ChartSink {
public:
    virtual ~ChartSink() = default;
    virtual void ClearSeries(Series series) = 0;
    virtual void SetBottomMaximum(double maximum) = 0;
    virtual void AddPoint(Series series, const SeriesPoint& point, uint32_t colour) = 0;
};

// Clears both series, sets the time axis maximum to state.Tmax, writes the
// samples into state.histogram and adds the line points, then the bars, in
// ascending x. Reads at most kPathRows paths and writes at most nbars + 1
// samples; with Tmax not a finite number above 0, or nbars outside 1 to
// kMaxBars, it adds no points. Allocates nothing.
void BuildChartSeries(ModelState& state, const NetworkDescription& network, ChartSink& sink);

}  // namespace velmira
