// Conversions between numbers and the texts the window shows and reads, by the
// rules of text/number_grammar.h with the decimal separator (and the grouping
// separator of the chart's marks) of the current default QLocale: the user's
// regional settings unless QLocale::setDefault changed it. White space around
// a number may be any Unicode space. Text that is not a number raises
// ConversionError.
#pragma once

#include <cstdint>

#include <QString>

#include "core/exception.h"
#include "text/number_grammar.h"

namespace velmira {

// The conversion error; its message quotes the text exactly as it was given.
class ConversionError : public CategoryError<ErrorCategory::Usage> {
public:
    using CategoryError::CategoryError;
};

// Plain decimal text, with a leading "-" when negative.
QString IntToStr(int32_t value);

// The general format with 15 significant digits (FormatGeneral).
QString FloatToStr(double value);

// The same with fewer significant digits, for texts in the chart.
QString FloatToStr(double value, int significant_digits);

// A number of a column in the column's notation (ChooseColumnNotation).
QString FloatToStr(double value, const ColumnNotation& notation);

// Throws ConversionError "'<text>' is not a valid integer value".
int32_t StrToInt(const QString& text);

// Throws ConversionError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);

// A value in a picture format such as "#0.#" (FormatPicture).
QString FormatFloat(const QString& picture, double value);

}  // namespace velmira
