#include "ui/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <QLocale>

namespace velmira {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kLowestFixedExponent = -4;  // 0.0001
constexpr int kFirstScientificExponent = 15;  // 1E15

QString DecimalSeparator() { return QLocale().decimalPoint(); }

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digits of |value| rounded to 15 significant places, trailing zeros
// dropped, and the decimal exponent of the first of them. to_chars, unlike
// printf, writes "." whatever the C locale, which the application object sets
// from the environment.
void SignificantDigits(double value, std::string& digits, int& exponent)
{
    char buffer[40];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                    kSignificantDigits - 1).ptr;
    const char* e = std::find(static_cast<const char*>(buffer), end, 'e');
    digits.assign(1, buffer[0]);
    if (e - buffer > 2) digits.append(buffer + 2, static_cast<size_t>(e - (buffer + 2)));
    exponent = std::atoi(std::string(e + 1, end).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

QString FixedText(const std::string& digits, int exponent, const QString& separator)
{
    if (exponent < 0)
        return QStringLiteral("0") + separator + QString(-exponent - 1, QLatin1Char('0')) +
               QString::fromLatin1(digits.c_str());
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole)
        return QString::fromLatin1(digits.c_str()) + QString(static_cast<int>(whole - digits.size()), QLatin1Char('0'));
    return QString::fromLatin1(digits.substr(0, whole).c_str()) + separator +
           QString::fromLatin1(digits.substr(whole).c_str());
}

QString ScientificText(const std::string& digits, int exponent, const QString& separator)
{
    QString text = QString(QLatin1Char(digits[0]));
    if (digits.size() > 1) text += separator + QString::fromLatin1(digits.c_str() + 1);
    return text + QLatin1Char('E') + QString::number(exponent);
}

// Copies the digits at text[pos...] to out; returns how many there were.
int TakeDigits(const QString& text, int& pos, std::string& out)
{
    int count = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++count) out += static_cast<char>(text[pos].unicode());
    return count;
}

// An optional sign; only "-" is copied, from_chars takes no "+".
void TakeSign(const QString& text, int& pos, std::string& out)
{
    if (pos >= text.size() || (text[pos] != QLatin1Char('+') && text[pos] != QLatin1Char('-'))) return;
    if (text[pos] == QLatin1Char('-')) out += '-';
    ++pos;
}

// "e" or "E", an optional sign and at least one digit; false if the letter
// stands without digits after it.
bool TakeExponent(const QString& text, int& pos, std::string& out)
{
    if (pos >= text.size() || (text[pos] != QLatin1Char('e') && text[pos] != QLatin1Char('E'))) return true;
    ++pos;
    out += 'e';
    TakeSign(text, pos, out);
    return TakeDigits(text, pos, out) > 0;
}

// The number in text as plain ASCII ("." as separator), or false when the
// text does not follow the grammar the header describes.
bool NumberSyntax(const QString& typed, bool fractional, std::string& out)
{
    const QString text = typed.trimmed();
    int pos = 0;
    TakeSign(text, pos, out);
    int mantissa = TakeDigits(text, pos, out);
    if (!fractional) return mantissa > 0 && pos == text.size();
    const QString separator = DecimalSeparator();
    if (QStringView(text).mid(pos).startsWith(separator)) {
        pos += static_cast<int>(separator.size());
        out += '.';
        mantissa += TakeDigits(text, pos, out);
    }
    return mantissa > 0 && TakeExponent(text, pos, out) && pos == text.size();
}

[[noreturn]] void Refuse(const QString& text, const char* kind)
{
    throw ConversionError("'" + text.toStdString() + "' is not a valid " + kind + " value");
}

template <typename Number>
bool FromChars(const std::string& ascii, Number& value)
{
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return result.ec == std::errc() && result.ptr == ascii.data() + ascii.size();
}

QString GroupThousands(const QString& digits)
{
    const QString group = QLocale().groupSeparator();
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += group;
        grouped += digits[i];
    }
    return grouped;
}

struct Picture {
    int min_whole;     // "0" before the point
    int min_fraction;  // "0" after the point
    int max_fraction;  // "0" and "#" after the point
    bool grouped;      // "," before the point
};

Picture ParsePicture(const QString& picture)
{
    const int point = picture.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? picture : picture.left(point);
    const QString fraction = point < 0 ? QString() : picture.mid(point + 1);
    const int min_fraction = static_cast<int>(fraction.count(QLatin1Char('0')));
    return {static_cast<int>(whole.count(QLatin1Char('0'))), min_fraction,
            min_fraction + static_cast<int>(fraction.count(QLatin1Char('#'))), whole.contains(QLatin1Char(','))};
}

// magnitude in fixed notation with exactly `decimals` places, "." as separator
// whatever the C locale.
std::string FixedDecimals(double magnitude, int decimals)
{
    // The largest double has 309 digits before the point.
    std::string fixed(static_cast<size_t>(decimals) + 320, '\0');
    const auto end =
        std::to_chars(fixed.data(), fixed.data() + fixed.size(), magnitude, std::chars_format::fixed, decimals).ptr;
    fixed.resize(static_cast<size_t>(end - fixed.data()));
    return fixed;
}

}  // namespace

QString IntToStr(int32_t value) { return QString::number(value); }

QString FloatToStr(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0) return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, digits, exponent);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const QString separator = DecimalSeparator();
    if (exponent >= kLowestFixedExponent && exponent < kFirstScientificExponent)
        return sign + FixedText(digits, exponent, separator);
    return sign + ScientificText(digits, exponent, separator);
}

int32_t StrToInt(const QString& text)
{
    std::string ascii;
    int32_t value = 0;
    if (!NumberSyntax(text, false, ascii) || !FromChars(ascii, value)) Refuse(text, "integer");
    return value;
}

double StrToFloat(const QString& text)
{
    std::string ascii;
    double value = 0.0;
    // from_chars reports values beyond the range of a double as out of range.
    if (!NumberSyntax(text, true, ascii) || !FromChars(ascii, value) || !std::isfinite(value))
        Refuse(text, "floating point");
    return value;
}

QString FormatFloat(const QString& picture, double value)
{
    const Picture format = ParsePicture(picture);
    const std::string fixed = FixedDecimals(std::fabs(value), format.max_fraction);
    const size_t dot = fixed.find('.');
    QString whole = QString::fromLatin1(fixed.substr(0, dot).c_str());
    QString fraction = dot == std::string::npos ? QString() : QString::fromLatin1(fixed.substr(dot + 1).c_str());
    const bool nonzero = fixed.find_first_of("123456789") != std::string::npos;

    while (fraction.size() > format.min_fraction && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    while (!whole.isEmpty() && whole[0] == QLatin1Char('0')) whole.remove(0, 1);
    if (whole.size() < format.min_whole) whole.prepend(QString(format.min_whole - whole.size(), QLatin1Char('0')));
    if (format.grouped) whole = GroupThousands(whole);

    QString text = value < 0 && nonzero ? QStringLiteral("-") : QString();
    text += whole;
    if (!fraction.isEmpty()) text += DecimalSeparator() + fraction;
    return text;
}

}  // namespace velmira
