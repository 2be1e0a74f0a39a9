#include "core/printable_text.h"

#include <limits>

namespace velmira {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

unsigned char ByteAt(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

// The length of the well-formed UTF-8 sequence that starts at text[at] (1 for
// ASCII), or 0 where the byte starts none: a stray continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, a cut sequence.
size_t SequenceLength(std::string_view text, size_t at)
{
    const unsigned char lead = ByteAt(text, at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80;  // the bounds of the second byte; the later ones are 0x80 to 0xBF
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (length > text.size() - at) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = ByteAt(text, at + i);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

void AppendEscape(std::string& out, const char* prefix, unsigned char value)
{
    out += prefix;
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0xF];
}

// One character (length bytes from at), or one byte that is not UTF-8 (length 0).
void AppendCharacter(std::string& out, std::string_view text, size_t at, size_t length)
{
    const unsigned char lead = ByteAt(text, at);
    if (length == 0) return AppendEscape(out, "\\x", lead);
    if (length == 1) {
        if (lead == '\t') return void(out += "\\t");
        if (lead == '\n') return void(out += "\\n");
        if (lead == '\r') return void(out += "\\r");
        if (lead < 0x20 || lead == 0x7F) return AppendEscape(out, "\\x", lead);
        return void(out += char(lead));
    }
    // U+0080 to U+009F are C2 80 to C2 9F: terminals take some of them as controls.
    if (length == 2 && lead == 0xC2 && ByteAt(text, at + 1) <= 0x9F)
        return AppendEscape(out, "\\u00", ByteAt(text, at + 1));
    out.append(text.substr(at, length));
}

}  // namespace

std::string ShortText(std::string_view text, size_t characters)
{
    std::string out;
    size_t at = 0;
    for (size_t shown = 0; at < text.size() && shown < characters; ++shown) {
        const size_t length = SequenceLength(text, at);
        AppendCharacter(out, text, at, length);
        at += length == 0 ? 1 : length;
    }
    if (at < text.size()) out += "\xE2\x80\xA6";  // …
    return out;
}

std::string PrintableText(std::string_view text) { return ShortText(text, std::numeric_limits<size_t>::max()); }

}  // namespace velmira
