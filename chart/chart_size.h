// The chart's size in the main window as it opens, in pixels on screen, and
// how many pixels a PNG has for each of them: the window's export and
// velmira-cli --plot draw the same picture. Plain C++, for the command line
// built without the chart too; the window's layout test checks the size.
#pragma once

namespace velmira {

constexpr int kWindowChartWidth = 408;
constexpr int kWindowChartHeight = 288;
constexpr double kPngScale = 2.0;  // sharp enough for a printed report

}  // namespace velmira
