#include "chart/comparison_text.h"

#include "text/number_text.h"

namespace velmira {

QString ComparisonText(const Comparison& c, double tc, bool repair)
{
    QString text = (repair ? QStringLiteral("Tточн (без восст.) = ") : QStringLiteral("Tточн = ")) +
                   FloatToStr(c.exact_mttf, 6) + QStringLiteral("   Tc = ") + FloatToStr(tc, 6);
    if (c.has_interval)
        text += QStringLiteral(" ± ") + FloatToStr((c.tc_ci95.high - c.tc_ci95.low) / 2, 4) + QStringLiteral(" (95 %)");
    return text;
}

}  // namespace velmira
