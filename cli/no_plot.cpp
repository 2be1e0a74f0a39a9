// A build without the window's libraries cannot draw: --plot says so.
#include "cli/plot.h"

#include "model/exception.h"

namespace velmira {

bool CanPlot() { return false; }

void PlotRun(const std::string& path, PlotSize, const RecordingChartSink&, const Comparison*, const ModelState&)
{
    throw Exception("The picture '" + path + "' cannot be drawn: this velmira-cli was built without the chart");
}

void PlotNetwork(const std::string& path, const NetworkDescription&, int32_t, int32_t, const ImportanceFindings&)
{
    throw Exception("The picture '" + path + "' cannot be drawn: this velmira-cli was built without the chart");
}

}  // namespace velmira
