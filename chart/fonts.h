// The fonts of the windows and the chart. The layout was drawn for an 11-pixel sans-serif
// face whose texts DejaVu Sans Condensed matches within a few pixels, and the
// bar marks for an 8-pixel serif one; each falls back to the nearest face of
// its kind with Cyrillic glyphs.
#pragma once

#include <QFont>

namespace velmira {

QFont SansFont(int pixels);
QFont SerifFont(int pixels);

}  // namespace velmira
