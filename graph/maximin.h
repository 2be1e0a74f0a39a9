// The time to failure of one trial, from its elements' lifetimes (nodes
// first, then links): the largest, over the paths between start and end, of
// the smallest lifetime on the path, nodes included. A search settles nodes in
// order of falling bottleneck from the start, as Dijkstra's search does for
// sums, and stops at the end; it follows directed links one way only. Its
// scratch is sized once, by the constructor: a trial allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_index.h"

namespace velmira {

class MaximinSearch {
public:
    explicit MaximinSearch(const GraphIndex& index);

    // 0 when no path joins start and end.
    double TimeToFailure(const double* lives, int32_t start, int32_t end);

private:
    struct Entry {
        double key;
        int32_t node;
    };
    void Push(double key, int32_t node);
    Entry Pop();

    const GraphIndex& index_;
    std::vector<double> best_;  // per node, the best bottleneck known this trial
    std::vector<int64_t> best_stamp_;
    std::vector<Entry> heap_;   // a binary max-heap on key, with room for every arc
    int64_t stamp_ = 0;
};

}  // namespace velmira
