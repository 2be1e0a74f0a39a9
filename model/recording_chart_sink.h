// A ChartSink that records every call, for tests and for tools that print a run
// instead of drawing it.
#pragma once

#include <string>
#include <vector>

#include "model/chart_series.h"

namespace velmira {

class RecordingChartSink : public ChartSink {
public:
    struct Call {
        enum Kind { Clear, Maximum, Add } kind;
        int32_t series;
        double value;  // the maximum of a Maximum call
    };
    struct Point {
        double x;
        double y;
        std::string label;
        uint32_t colour;
    };

    void ClearSeries(int32_t series) override;
    void SetBottomMaximum(double maximum) override;
    void AddPoint(int32_t series, const SeriesPoint& point, uint32_t colour) override;

    std::vector<Call> calls;
    std::vector<Point> series[2];  // the points each series holds now
    double bottom_maximum = 0.0;
};

}  // namespace velmira
