// Conversions between numbers and the texts the window shows and reads. Every
// conversion uses the decimal separator of the current default QLocale (the
// user's regional settings unless QLocale::setDefault changed it), in both
// directions; text that is not a number raises ConversionError.
//
// What the parsing accepts, for integers and doubles alike: white space around
// the number, one optional sign ("+" or "-"), then ASCII digits. A double may
// have the locale's decimal separator (with a digit on at least one side) and
// an exponent ("e" or "E", optional sign, digits); it must denote a finite
// double, so "inf", "nan" and values beyond the range of a double (such as
// "1e999", or "1e-999", which a double can hold only as 0) are refused. No
// thousands separators, no hexadecimal. An integer must fit in 32 bits.
#pragma once

#include <cstdint>

#include <QString>

#include "model/exception.h"

namespace velmira {

// The conversion error; its message quotes the text exactly as it was given.
class ConversionError : public Exception {
public:
    using Exception::Exception;
};

// Plain decimal text, with a leading "-" when negative.
QString IntToStr(int32_t value);

// The general format with 15 significant digits: trailing zeros dropped, fixed
// notation when 0.0001 <= |x| < 1E15 after rounding (and "0" for zero), else
// scientific such as "6.77718E-5" or "1E15". Infinities and NaN read "INF",
// "-INF" and "NAN".
QString FloatToStr(double value);

// Throws ConversionError "'<text>' is not a valid integer value".
int32_t StrToInt(const QString& text);

// Throws ConversionError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);

// A value in a picture format made of "#" (a digit shown only where
// significant), "0" (a digit always shown), "." (the place of the decimal
// separator) and "," (grouping by thousands): "######" gives whole numbers and
// an empty text for 0, "#0.#" at most one decimal, "###,###.##" grouped
// thousands with at most two decimals. Other characters are not supported.
// The value is rounded to the places shown as printf rounds it.
QString FormatFloat(const QString& picture, double value);

}  // namespace velmira
