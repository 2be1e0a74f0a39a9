// The text the chart shows beside a comparison: the exact mean time to failure
// and Tc with its 95 % interval, at 6 significant digits (4 for the interval's
// half-width) with the regional decimal separator.
#pragma once

#include <QString>

#include "model/comparison.h"

namespace velmira {

// "Tточн = 6233.29   Tc = 6049.39 ± 138.5 (95 %)"; with repair the exact value
// is named "Tточн (без восст.)", being that of the network without repair.
QString ComparisonText(const Comparison& comparison, double tc, bool repair);

}  // namespace velmira
