// What the readers' fuzz targets ask of every message and note: a short
// text, without a control character that would reach a terminal raw (C0, DEL,
// or a C1 control in UTF-8), whatever the bytes read.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmira {

// Far above the longest message of a few short quotes, far below a quoted file.
constexpr size_t kLongestShownMessage = 4096;

inline bool ShownSafely(std::string_view text)
{
    if (text.size() > kLongestShownMessage) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
    }
    return true;
}

}  // namespace velmira
