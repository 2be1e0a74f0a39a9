// A header's sort arrow that points the way its column's order runs: down
// where the values fall down the column (descending), up where they rise
// (ascending), whatever the style's own habit. Qt's header leaves the arrow's
// direction to the style, and Fusion on Linux draws a descending column's
// arrow pointing up.
#pragma once

class QHeaderView;

namespace velmira {

// From now on, for header and what it shows.
void ShowSortOrderArrows(QHeaderView* header);

}  // namespace velmira
