// A build without the window's libraries cannot draw: --plot says so.
#include "cli/plot.h"

#include "core/exception.h"

namespace velmira {

namespace {

// Never returns: every drawing entry point below ends here, throwing an Exception in the Usage
// category that names the picture file the user asked for.
[[noreturn]] void CannotDraw(const std::string& path)
{
    throw Exception("The picture '" + path + "' cannot be drawn: this velmira-cli was built without the chart",
                    ErrorCategory::Usage);
}

}  // namespace

// Keeps the signature of the drawing build's PlotRun, so callers are the same in both builds. Only
// the path is used, and only for the message.
void PlotRun(const std::string& path, PlotSize, const ChartSeriesValue&, const Comparison*, const ModelState&)
{
    CannotDraw(path);
}

void PlotNetwork(const std::string& path, const NetworkDescription&, int32_t, int32_t, const ImportanceFindings&)
{
    CannotDraw(path);
}

void PlotSurvival(const std::string& path, PlotSize, const TrialSummary&, const std::string&)
{
    CannotDraw(path);
}

}  // namespace velmira
