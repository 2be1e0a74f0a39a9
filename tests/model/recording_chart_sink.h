// A ChartSink that records every call and the points each series holds, for
// tests that check the order in which a run calls its sink. Tests that need
// only the points use ChartSeriesValue.
#pragma once

#include <string>
#include <vector>

#include "model/chart_series.h"

namespace velmira {

class RecordingChartSink : public ChartSink {
public:
    struct Call {
        enum Kind { Clear, Maximum, Add } kind;
        Series series;  // Bars for a Maximum call
        double value;   // the maximum of a Maximum call
    };
    struct Point {
        double x;
        double y;
        std::string label;
        uint32_t colour;
    };

    void ClearSeries(Series series) override;
    void SetBottomMaximum(double maximum) override;
    void AddPoint(Series series, const SeriesPoint& point, uint32_t colour) override;

    // The points a series holds now.
    std::vector<Point>& Points(Series s) { return series[static_cast<int32_t>(s)]; }
    const std::vector<Point>& Points(Series s) const { return series[static_cast<int32_t>(s)]; }

    std::vector<Call> calls;
    std::vector<Point> series[2];  // indexed by Series
    double bottom_maximum = 0.0;
};

}  // namespace velmira
