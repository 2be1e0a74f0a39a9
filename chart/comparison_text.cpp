/*
 * Builds the Russian text shown beside the chart that compares the exact mean time to failure with
 * the simulated Tc. ComparisonText and UnavailableComparisonText both end with TcText. TcText
 * prints Tc plainly to six significant digits or, when there is an interval, fixed to the decimals
 * those digits reach, followed by the interval's half-width to the same decimals.
 * ExactRefusalReason turns an ExactLimitError into a short phrase carrying the limit's number, and
 * passes any other refusal's message through unchanged.
 */
#include "chart/comparison_text.h"

#include <algorithm>
#include <cmath>

#include "core/exact_limit_error.h"
#include "text/number_text.h"

namespace velmira {

namespace {

constexpr int kSignificantDigits = 6;
// Caps the decimals, so that a very small value does not ask for more than 15.
constexpr int kMostDecimals = 15;

// The decimals that 6 significant digits of value reach: 2 for 6049.39, 0 from
// 100000 up.
int DecimalsOf(double value)
{
    // Zero, NaN and the infinities get 0 decimals; the negated comparison also catches NaN.
    if (!(std::fabs(value) > 0.0) || !std::isfinite(value)) return 0;
    // 6049.39 has floor(log10) 3, so 4 whole digits and 2 decimals; 0.0123 has floor(log10) -2, so
    // -1 whole digits and 7 decimals.
    const int whole_digits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    return std::clamp(kSignificantDigits - whole_digits, 0, kMostDecimals);
}

QString Fixed(double value, int decimals)
{
    // 2 decimals give the picture "#0.00", and 0 decimals leave "#0".
    QString picture = QStringLiteral("#0");
    if (decimals > 0) picture += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return FormatFloat(picture, value);
}

QString TcText(const Comparison& c, double tc)
{
    if (!c.has_interval) return QStringLiteral("Tc = ") + FloatToStr(tc, kSignificantDigits);
    const int decimals = DecimalsOf(tc);
    // The half-width is half the interval's span: 5910.86 to 6187.92 gives 138.53.
    return QStringLiteral("Tc = ") + Fixed(tc, decimals) + QStringLiteral(" ± ") +
           Fixed((c.tc_ci95.high - c.tc_ci95.low) / 2, decimals) + QStringLiteral(" (95 %)");
}

// "больше N <noun>": the genitive singular after a number ending in 1 (not
// 11), the genitive plural after any other.
QString MoreThan(double count, const char* singular, const char* plural, const char* rest)
{
    // The allowed count is truncated toward zero before the ending is chosen.
    const auto n = static_cast<long long>(count);
    // 21 takes "вершины", while 11 and 4096 take the plural "вершин" or "значений".
    const bool one = n % 10 == 1 && n % 100 != 11;
    return QStringLiteral("больше ") + QString::number(n) + ' ' + QString::fromUtf8(one ? singular : plural) +
           QString::fromUtf8(rest);
}

}  // namespace

QString ComparisonText(const Comparison& c, double tc, bool repair)
{
    return (repair ? QStringLiteral("Tточн (без восст.) = ") : QStringLiteral("Tточн = ")) +
           FloatToStr(c.exact_mttf, kSignificantDigits) + QStringLiteral("   ") + TcText(c, tc);
}

QString UnavailableComparisonText(const Comparison& c, double tc, const QString& reason)
{
    return QStringLiteral("Tточн недоступно: ") + reason + '\n' + TcText(c, tc);
}

QString ExactRefusalReason(const Exception& refusal)
{
    // Only the exact engine's own limits get a short phrase; any other refusal falls back to its
    // message.
    const auto* limit = dynamic_cast<const ExactLimitError*>(&refusal);
    if (!limit) return QString::fromUtf8(refusal.what());
    const double allowed = limit->Allowed();
    using Limit = ExactLimitError::Limit;
    switch (limit->Which()) {
        case Limit::Decisions: return MoreThan(allowed, "вершины", "вершин", " в диаграмме");
        case Limit::Bytes: return MoreThan(allowed, "байта", "байт", " на диаграмму");
        case Limit::LiveValues: return MoreThan(allowed, "значения", "значений", " в расчёте");
        case Limit::Accuracy: return QStringLiteral("погрешность интеграла выше ") + FloatToStr(allowed);
        // Limits of the diagram of general networks, which the window does not build: their message as it is.
        case Limit::Seconds:
        case Limit::Width: break;
    }
    // Seconds and Width arrive here, as does any case not handled above.
    return QString::fromUtf8(refusal.what());
}

}  // namespace velmira
