// The text the chart shows beside a comparison: the exact mean time to failure
// at 6 significant digits, and Tc with its 95 % interval: Tc to the decimals its
// 6 significant digits reach and the half-width to the same decimals, trailing
// zeros kept, so the text keeps its shape from run to run; or, where the exact
// engine refused the network, why the exact value is missing. The regional
// decimal separator throughout.
#pragma once

#include <QString>

#include "core/exception.h"
#include "model/comparison.h"

namespace velmira {

// "Tточн = 6233.29   Tc = 6049.39 ± 138.53 (95 %)"; with repair the exact value
// is named "Tточн (без восст.)", being that of the network without repair.
QString ComparisonText(const Comparison& comparison, double tc, bool repair);

// "Tточн недоступно: <reason>" over "Tc = 6049.39 ± 138.53 (95 %)", for a
// comparison without its exact part.
QString UnavailableComparisonText(const Comparison& comparison, double tc, const QString& reason);

// The reason in a few words, such as "больше 4096 значений в расчёте", for a
// limit of the exact engine's own (ExactLimitError); any other refusal's message as it is.
QString ExactRefusalReason(const Exception& refusal);

}  // namespace velmira
