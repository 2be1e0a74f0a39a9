/*
 * Appends each call to calls before acting on it. Only kBarSeries and kLineSeries keep points in
 * series, so calls for any other series are logged and otherwise ignored.
 */
#include "model/recording_chart_sink.h"

namespace velmira {

void RecordingChartSink::ClearSeries(int32_t s)
{
    calls.push_back({Call::Clear, s, 0.0});
    if (s == kBarSeries || s == kLineSeries) series[s].clear();
}

void RecordingChartSink::SetBottomMaximum(double maximum)
{
    calls.push_back({Call::Maximum, -1, maximum});
    bottom_maximum = maximum;
}

void RecordingChartSink::AddPoint(int32_t s, const SeriesPoint& point, uint32_t colour)
{
    calls.push_back({Call::Add, s, 0.0});
    if (s == kBarSeries || s == kLineSeries) series[s].push_back({point.x, point.y, point.label, colour});
}

}  // namespace velmira
