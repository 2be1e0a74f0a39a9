// The two chart series of a run as a plain value: the bottom axis maximum and
// the points of the line and of the bars, each with its label and colour, in
// the order the run added them. Copyable and comparable; it draws nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/chart_series.h"

namespace velmira {

struct ChartPoint {
    double x;
    double y;
    // A fixed array, as in SeriesPoint, so that keeping a point never touches the heap.
    char label[kLabelSize];  // NUL-terminated; empty for the line
    uint32_t colour;

    std::string_view Label() const;  // up to the NUL, or all kLabelSize characters without one
};

struct ChartSeriesValue {
    double bottom_maximum = 0.0;
    std::vector<ChartPoint> line;
    std::vector<ChartPoint> bars;

    std::vector<ChartPoint>& Points(Series s) { return s == Series::Line ? line : bars; }
    const std::vector<ChartPoint>& Points(Series s) const { return s == Series::Line ? line : bars; }
};

// Bit for bit in x, y and colour, and the same label text.
bool operator==(const ChartPoint& a, const ChartPoint& b);
bool operator!=(const ChartPoint& a, const ChartPoint& b);
bool operator==(const ChartSeriesValue& a, const ChartSeriesValue& b);
bool operator!=(const ChartSeriesValue& a, const ChartSeriesValue& b);

}  // namespace velmira
