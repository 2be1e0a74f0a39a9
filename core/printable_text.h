// How every message and every text report shows a text that came from a file
// or a user (an id, a label, a value): its control characters escaped, so that
// no file can move a terminal's cursor, clear its screen or retitle its
// window, and in a message cut short, so that a value of megabytes gives a
// short line. Both read only the part they show: a huge text is never copied.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmira {

// The characters of a value or an id a message quotes at most, "…" standing
// for the rest; and of a library's own message (libxml2's, igraph's) quoted whole.
constexpr size_t kShortTextCharacters = 60;
constexpr size_t kLibraryMessageCharacters = 300;

// The text with tab, line feed and carriage return as \t, \n and \r, every
// other C0 control and DEL as \xNN (ESC is \x1b), a C1 control (U+0080 to
// U+009F) as \u0080 to \u009f and every byte that is not part of UTF-8 as
// \xNN; all else, backslashes included, as it is.
std::string PrintableText(std::string_view text);

// PrintableText of the text's first `characters` characters (a byte that is
// not UTF-8 counts as one), followed by "…" where the text goes on.
std::string ShortText(std::string_view text, size_t characters = kShortTextCharacters);

}  // namespace velmira
