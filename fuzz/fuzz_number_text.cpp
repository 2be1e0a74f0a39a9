// Text in, a number or a refusal out, with a "." and a "," separator; what the
// general format writes reads back to the same 15-digit value, and a picture
// format never fails. The first byte picks the separator, the rest is the text
// (or, with the last bit of the first byte set, 8 bytes of a double to write
// and read back).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "text/number_grammar.h"

using namespace velmira;

namespace {

void Require(bool ok)
{
    if (!ok) std::abort();
}

void CheckText(std::string_view text, std::string_view separator)
{
    if (const std::optional<int32_t> value = ParseInt32(text)) Require(ParseInt32(std::to_string(*value)) == value);
    if (const std::optional<double> value = ParseDouble(text, separator)) {
        Require(std::isfinite(*value));
        const std::string written = FormatGeneral(*value, separator);
        if (std::fabs(*value) < 1e308) Require(FormatGeneral(*ParseDouble(written, separator), separator) == written);
    }
}

void CheckDouble(double value, std::string_view separator)
{
    for (const char* picture : {"######", "#0.#", "###,###.##"}) FormatPicture(picture, value, separator, " ");
    if (!std::isfinite(value) || std::fabs(value) >= 1e308) return;
    const std::string written = FormatGeneral(value, separator);
    const std::optional<double> read = ParseDouble(written, separator);
    Require(read.has_value());
    Require(FormatGeneral(*read, separator) == written);
    Require(std::fabs(*read - value) <= 1e-14 * std::fabs(value) || std::fabs(value) < 1e-300);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string_view separator = data[0] & 1 ? "," : ".";
    if ((data[0] & 0x80) && size >= 9) {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        CheckDouble(value, separator);
        return 0;
    }
    CheckText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), separator);
    return 0;
}
