// The chart of a run drawn without a window, as the window draws it, into a
// picture file: velmira-cli --plot. Starts Qt on its offscreen platform (unless
// QT_QPA_PLATFORM names another), so no display is needed.
#pragma once

#include <cstdint>
#include <string>

#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/importance_findings.h"
#include "model/network.h"
#include "model/model_state.h"
#include "graph/trial_summary.h"

namespace velmira {

struct PlotSize {
    int32_t width;
    int32_t height;
};

// Draws chart (and comparison, when not null) at size, in pixels on screen, as
// the window's export does (a PNG has kPngScale times the pixels each way);
// the format follows the extension (.png, .pdf, .svg). Throws Exception
// naming the file.
void PlotRun(const std::string& path, PlotSize size, const ChartSeriesValue& chart, const Comparison* comparison,
             const ModelState& state);

// Draws the network between start and end, its elements coloured by their
// Birnbaum importance in findings and its single points of failure outlined,
// into a picture file of the network picture's usual size (a PNG with twice
// its pixels each way). Throws Exception naming the file.
void PlotNetwork(const std::string& path, const NetworkDescription& network, int32_t start, int32_t end,
                 const ImportanceFindings& findings);

// Draws the survival curve of a general run with its 95 % band at size, as
// PlotRun does; title names the system above the plot.
void PlotSurvival(const std::string& path, PlotSize size, const TrialSummary& summary, const std::string& title);

}  // namespace velmira
