#include "model/chart_series.h"

#include <cmath>
#include <cstdio>

#include "model/paths.h"

namespace velmira {

namespace {

// The failure rate of every path of table taken as a chain; returns the count.
int32_t PathRates(const PathTable& table, const NetworkDescription& network, double (&rates)[kPathRows])
{
    const int32_t rows = PathCount(table);
    for (int32_t r = 0; r < rows; ++r) rates[r] = PathRate(table[r], network);
    return rows;
}

// ntests * height / sum cut toward zero, as decimal text; "0" where the
// quotient is not a number an integer can hold.
void BarLabel(int32_t ntests, double height, double sum, char (&label)[kLabelSize])
{
    const double share = ntests * height / sum;
    const long long value = std::isfinite(share) && std::fabs(share) < 9e18 ? static_cast<long long>(share) : 0;
    std::snprintf(label, kLabelSize, "%lld", value);
}

SeriesPoint Point(double x, double y)
{
    SeriesPoint point{x, y, {}};
    return point;
}

}  // namespace

void BuildChartSeries(ModelState& state, const NetworkDescription& network, ChartSink& sink)
{
    sink.ClearSeries(Series::Bars);
    sink.ClearSeries(Series::Line);
    sink.SetBottomMaximum(state.Tmax);
    if (!(std::isfinite(state.Tmax) && state.Tmax > 0.0) || state.nbars < 1 || state.nbars > kMaxBars) return;
    const double w = state.Tmax / state.nbars;

    double rates[kPathRows];
    const int32_t path_count = PathRates(state.path_table, network, rates);
    const bool repair = state.recovery != 0;
    double* heights = state.histogram;
    // The loop makes 5 * nbars points, or one more when rounding leaves t short
    // of Tmax; the cap only matters if t stopped growing (w too small to add).
    const int32_t max_steps = 5 * state.nbars + 5;

    double sum = 0.0;
    int32_t k = 0;
    double t = 0.0;
    for (int32_t i = 0; t < state.Tmax && i < max_steps; ++i) {
        double p = 1.0;
        double q = 1.0;
        for (int32_t r = 0; r < path_count; ++r) {
            const double lambda = rates[r];
            if (!repair) {
                p = (1 - std::exp((-lambda) * t)) * p;
            } else {
                p = (1 - std::exp(((-lambda) * t) * 0.97)) * p;
                q = (1 - std::exp((((-lambda) * t) * 0.2) * 0.97)) * q;
            }
        }
        sink.AddPoint(Series::Line, Point(repair ? t * 5 : t, 1 - p), kSeriesOwnColour);
        if (i % 5 == 0 && k <= state.nbars) {
            heights[k] = repair ? 1 - q : 1 - p;
            sum = heights[k] + sum;
            ++k;
        }
        t = 0.2 * w + t;
    }

    double x = w * 0.5;
    for (int32_t b = 0; b < state.nbars; ++b) {
        const double height = b < k ? heights[b] : 0.0;
        SeriesPoint bar = Point(x, height);
        BarLabel(state.ntests, height, sum, bar.label);
        sink.AddPoint(Series::Bars, bar, kSeriesOwnColour);
        x = w + x;
    }
}

}  // namespace velmira
