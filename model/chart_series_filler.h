// The ChartSink that fills a ChartSeriesValue, so that a run leaves its series
// as a value. It reserves the most a run adds when it is made: the calls of a
// run then allocate nothing, and the value holds exactly what was added.
#pragma once

#include <cstdint>

#include "model/chart_series.h"
#include "model/chart_series_value.h"

namespace velmira {

class ChartSeriesFiller : public ChartSink {
public:
    // Keeps a reference to value, which must outlive the filler; leaves its contents as they are.
    explicit ChartSeriesFiller(ChartSeriesValue& value);

    void ClearSeries(Series series) override;
    void SetBottomMaximum(double maximum) override;
    // Past the most a run adds (kMaxLinePoints, kMaxBars), a point still goes in, on the heap.
    void AddPoint(Series series, const SeriesPoint& point, uint32_t colour) override;

private:
    ChartSeriesValue& value_;
};

}  // namespace velmira
