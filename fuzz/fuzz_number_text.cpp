// Text in, number or the conversion error out, in a "." and a "," locale; the
// general-format writer's text reads back to the same 15-digit value. The
// first byte picks the locale, the rest is the text (or, with the last bit of
// the first byte set, 8 bytes of a double to write and read back).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QLocale>
#include <QString>

#include "ui/number_text.h"

using namespace velmira;

namespace {

void Require(bool ok)
{
    if (!ok) std::abort();
}

// what() ends at the first NUL, so a message can only be compared that far.
bool SameMessage(const char* what, const QString& expected)
{
    return QString::fromUtf8(what) == expected.left(expected.indexOf(QChar(0)));
}

void CheckText(const QString& text)
{
    try {
        const int32_t value = StrToInt(text);
        Require(StrToInt(IntToStr(value)) == value);
    } catch (const ConversionError& e) {
        Require(SameMessage(e.what(), "'" + text + "' is not a valid integer value"));
    }
    try {
        const double value = StrToFloat(text);
        Require(std::isfinite(value));
        const QString written = FloatToStr(value);
        if (std::fabs(value) < 1e308) Require(FloatToStr(StrToFloat(written)) == written);
    } catch (const ConversionError& e) {
        Require(SameMessage(e.what(), "'" + text + "' is not a valid floating point value"));
    }
}

void CheckDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e308) return;
    const QString written = FloatToStr(value);
    const double read = StrToFloat(written);
    Require(FloatToStr(read) == written);
    Require(std::fabs(read - value) <= 1e-14 * std::fabs(value) || std::fabs(value) < 1e-300);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    QLocale::setDefault(data[0] & 1 ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    if ((data[0] & 0x80) && size >= 9) {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        CheckDouble(value);
        return 0;
    }
    CheckText(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    return 0;
}
