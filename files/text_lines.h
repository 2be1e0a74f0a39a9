// The lines of a text file as every line-based reader (edge lists, CSV,
// Pajek) takes them: a line ends at LF, at CR LF or at a CR alone, as old Mac
// tools and some exporters write, so that a file's lines and their numbers do
// not depend on the system that wrote it.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmira {

inline bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The length of the line break at text[at]: 2 for CR LF, 1 for LF or CR, 0 for none.
inline size_t LineBreakLength(std::string_view text, size_t at)
{
    if (at >= text.size() || !IsLineBreak(text[at])) return 0;
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// The first line of text, without its line break, taken off text.
inline std::string_view TakeLine(std::string_view& text)
{
    size_t end = 0;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + LineBreakLength(text, end));
    return line;
}

// The line breaks in text, CR LF counted once.
inline size_t CountLineBreaks(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const size_t length = LineBreakLength(text, at);
        if (length == 0) continue;
        ++count;
        at += length - 1;
    }
    return count;
}

}  // namespace velmira
