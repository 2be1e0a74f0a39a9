// The colour scale the pictures of a network colour a measure by: a pale
// yellow at the least value shown to a dark red at the most, grey where an
// element has no value. One scale, so that every picture reads the same.
#pragma once

#include <cmath>

#include <QColor>

namespace velmira {

inline const QColor kMeasureLow(255, 236, 150);
inline const QColor kMeasureHigh(190, 0, 0);
inline const QColor kMeasureNone(150, 150, 150);

// value's place between low and high (the most when they are equal), as a colour.
inline QColor MeasureColour(double value, double low, double high)
{
    if (!std::isfinite(value)) return kMeasureNone;
    const double share = high > low ? std::fmin(1.0, std::fmax(0.0, (value - low) / (high - low))) : 1.0;
    const QColor& a = kMeasureLow;
    const QColor& b = kMeasureHigh;
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

}  // namespace velmira
