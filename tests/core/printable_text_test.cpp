/*
 * Tests that PrintableText escapes control characters and bytes that are not valid UTF-8 while
 * keeping valid UTF-8 as it is. They also check that ShortText keeps a given number of characters,
 * escaped, and adds an ellipsis when anything is cut.
 */
#include "core/printable_text.h"

#include <string>

#include <gtest/gtest.h>

namespace velmira {
namespace {

TEST(PrintableText, EscapesControlsAndBytesThatAreNotUtf8)
{
    const struct {
        const char* label;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text stays", "plant-7 (north)", "plant-7 (north)"},
        {"a backslash stays", "C:\\net", "C:\\net"},
        {"clearing the screen", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"an OSC title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"tab, line feed, return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"UTF-8 stays", "Z\xC3\xBCrich \xE2\x80\x93 \xF0\x9F\x98\x80", "Z\xC3\xBCrich \xE2\x80\x93 \xF0\x9F\x98\x80"},
        {"C1 controls", "\xC2\x9B" "2J \xC2\x85 \xC2\xA0", "\\u009b2J \\u0085 \xC2\xA0"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"Latin-1, not UTF-8", "caf\xE9", "caf\\xe9"},
        {"an overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
        {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a sequence cut at the end", "ab\xE2\x80", "ab\\xe2\\x80"},
    };
    // The label is streamed into the failure message, so a mismatch names its case.
    for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.label;
}

TEST(PrintableText, ShortTextKeepsTheFirstCharactersAndMarksTheRest)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    const struct {
        const char* label;
        std::string text;
        // The limit counts characters, not bytes. For example, "a", a four-byte character and "z"
        // with a limit of 2 keeps five bytes, then the ellipsis.
        size_t characters;
        std::string shown;
    } cases[] = {
        {"short enough", "1e-4", 60, "1e-4"},
        {"exactly the length", std::string(60, '7'), 60, std::string(60, '7')},
        {"one more", std::string(61, '7'), 60, std::string(60, '7') + ellipsis},
        {"a megabyte", std::string(1 << 20, '9'), 60, std::string(60, '9') + ellipsis},
        {"counts characters, not bytes", "\xC3\xBC\xC3\xBC\xC3\xBC", 2, "\xC3\xBC\xC3\xBC" + ellipsis},
        {"never cuts a character", "a\xF0\x9F\x98\x80z", 2, "a\xF0\x9F\x98\x80" + ellipsis},
        {"escapes what it keeps", "\x1b[2J and more", 4, "\\x1b[2J" + ellipsis},
        {"a byte that is not UTF-8 counts as one", "\xFF\xFFxyz", 3, "\\xff\\xffx" + ellipsis},
        {"empty", "", 60, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortText(c.text, c.characters), c.shown) << c.label;
    // Without a count, the limit is kShortTextCharacters.
    EXPECT_EQ(ShortText(std::string(100, 'a')), std::string(kShortTextCharacters, 'a') + ellipsis);
}

}  // namespace
}  // namespace velmira
