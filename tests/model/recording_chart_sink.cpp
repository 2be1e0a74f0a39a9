/*
 * Each override first appends a Call to calls and then updates the recorded state, so tests can
 * check both the order of the calls and the points each series ends with.
 */
#include "tests/model/recording_chart_sink.h"

namespace velmira {

void RecordingChartSink::ClearSeries(Series s)
{
    calls.push_back({Call::Clear, s, 0.0});
    Points(s).clear();
}

void RecordingChartSink::SetBottomMaximum(double maximum)
{
    calls.push_back({Call::Maximum, Series::Bars, maximum});
    bottom_maximum = maximum;
}

void RecordingChartSink::AddPoint(Series s, const SeriesPoint& point, uint32_t colour)
{
    calls.push_back({Call::Add, s, 0.0});
    Points(s).push_back({point.x, point.y, point.label, colour});
}

}  // namespace velmira
