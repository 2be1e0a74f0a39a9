#include "chart/comparison_text.h"

#include <algorithm>
#include <cmath>

#include "text/number_text.h"

namespace velmira {

namespace {

constexpr int kSignificantDigits = 6;
constexpr int kMostDecimals = 15;

// The decimals that 6 significant digits of value reach: 2 for 6049.39, 0 from
// 100000 up.
int DecimalsOf(double value)
{
    if (!(std::fabs(value) > 0.0) || !std::isfinite(value)) return 0;
    const int whole_digits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    return std::clamp(kSignificantDigits - whole_digits, 0, kMostDecimals);
}

QString Fixed(double value, int decimals)
{
    QString picture = QStringLiteral("#0");
    if (decimals > 0) picture += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return FormatFloat(picture, value);
}

}  // namespace

QString ComparisonText(const Comparison& c, double tc, bool repair)
{
    QString text = (repair ? QStringLiteral("Tточн (без восст.) = ") : QStringLiteral("Tточн = ")) +
                   FloatToStr(c.exact_mttf, kSignificantDigits) + QStringLiteral("   Tc = ");
    if (!c.has_interval) return text + FloatToStr(tc, kSignificantDigits);
    const int decimals = DecimalsOf(tc);
    return text + Fixed(tc, decimals) + QStringLiteral(" ± ") +
           Fixed((c.tc_ci95.high - c.tc_ci95.low) / 2, decimals) + QStringLiteral(" (95 %)");
}

}  // namespace velmira
