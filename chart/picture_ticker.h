// Axis tick labels written in a picture format (see FormatFloat), so that the
// chart's axes read like the rest of the window, with the locale's decimal
// separator. Where the ticks lie stays the business of the ticker Base.
#pragma once

#include <qcustomplot.h>

#include "text/number_text.h"

namespace velmira {

template <typename Base>
class PictureTicker : public Base {
public:
    explicit PictureTicker(QString picture) : picture_(std::move(picture)) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return FormatFloat(picture_, tick); }

private:
    QString picture_;
};

}  // namespace velmira
