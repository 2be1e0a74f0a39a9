/*
 * Adapts the grammar to Qt for the window: each call reads the separators from a newly built
 * default QLocale, so a QLocale::setDefault takes effect at the next conversion, and texts pass to
 * the grammar as UTF-8 std::string. Parse failures become ConversionError quoting the text as
 * given.
 */
#include "text/number_text.h"

#include <optional>
#include <string>

#include <QLocale>

#include "text/number_grammar.h"

namespace velmira {

namespace {

// decimalPoint is a QString and may take more than one UTF-8 byte; ParseDouble matches it as a
// whole.
std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }
std::string GroupSeparator() { return QLocale().groupSeparator().toStdString(); }

// Qt's notion of white space (any Unicode space) trimmed; what is left goes to
// the grammar as UTF-8, where anything but ASCII digits and signs is refused.
std::string Typed(const QString& text) { return text.trimmed().toStdString(); }

[[noreturn]] void Refuse(const QString& text, const char* kind)
{
    throw ConversionError("'" + text.toStdString() + "' is not a valid " + kind + " value");
}

}  // namespace

// QString::number ignores the locale, so no group separators appear.
QString IntToStr(int32_t value) { return QString::number(value); }

QString FloatToStr(double value) { return QString::fromStdString(FormatGeneral(value, DecimalSeparator())); }

QString FloatToStr(double value, int significant_digits)
{
    return QString::fromStdString(FormatSignificant(value, significant_digits, DecimalSeparator()));
}

QString FloatToStr(double value, const ColumnNotation& notation)
{
    return QString::fromStdString(FormatInColumn(value, notation, DecimalSeparator()));
}

int32_t StrToInt(const QString& text)
{
    // Qt's trimming removes any Unicode space first, ASCII ones included, before the grammar sees
    // the text.
    const std::optional<int32_t> value = ParseInt32(Typed(text));
    if (!value) Refuse(text, "integer");
    return *value;
}

double StrToFloat(const QString& text)
{
    const std::optional<double> value = ParseDouble(Typed(text), DecimalSeparator());
    if (!value) Refuse(text, "floating point");
    return *value;
}

QString FormatFloat(const QString& picture, double value)
{
    return QString::fromStdString(FormatPicture(picture.toStdString(), value, DecimalSeparator(), GroupSeparator()));
}

}  // namespace velmira
