#include "model/chart_series_filler.h"

#include <cstring>

namespace velmira {

ChartSeriesFiller::ChartSeriesFiller(ChartSeriesValue& value) : value_(value)
{
    // Done here, outside any run; a value already this large is left alone.
    value_.line.reserve(kMaxLinePoints);
    value_.bars.reserve(kMaxBars);
}

void ChartSeriesFiller::ClearSeries(Series series)
{
    // clear() keeps the capacity reserved above, for the points that follow.
    value_.Points(series).clear();
}

void ChartSeriesFiller::SetBottomMaximum(double maximum) { value_.bottom_maximum = maximum; }

void ChartSeriesFiller::AddPoint(Series series, const SeriesPoint& point, uint32_t colour)
{
    ChartPoint kept{point.x, point.y, {}, colour};
    std::memcpy(kept.label, point.label, kLabelSize);
    // The sink's contract promises a NUL; a point without one is cut rather than read past.
    kept.label[kLabelSize - 1] = '\0';
    value_.Points(series).push_back(kept);
}

}  // namespace velmira
