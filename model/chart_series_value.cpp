#include "model/chart_series_value.h"

#include <algorithm>
#include <cstring>

namespace velmira {

namespace {

// Bit for bit, so that two runs that must agree agree to the last bit, NaN included.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::string_view ChartPoint::Label() const
{
    return {label, static_cast<size_t>(std::find(label, label + kLabelSize, '\0') - label)};
}

bool operator==(const ChartPoint& a, const ChartPoint& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && a.Label() == b.Label() && a.colour == b.colour;
}

bool operator!=(const ChartPoint& a, const ChartPoint& b) { return !(a == b); }

bool operator==(const ChartSeriesValue& a, const ChartSeriesValue& b)
{
    return SameBits(a.bottom_maximum, b.bottom_maximum) && a.line == b.line && a.bars == b.bars;
}

bool operator!=(const ChartSeriesValue& a, const ChartSeriesValue& b) { return !(a == b); }

}  // namespace velmira
