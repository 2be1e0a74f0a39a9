// The time to failure of one trial of an undirected network, as MaximinSearch
// gives it, by a union-find pass: each link is worth the smallest lifetime of
// itself and its two ends; links join their ends' sets in order of falling
// worth until start and end share a set, and the worth of the link that joined
// them is the time. The order comes from a counting sort on the worths' leading
// bits: buckets join whole, and only the bucket that joins start and end is
// sorted and replayed, on the sets as they were before it. Scratch is sized by
// the constructor: a trial allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_index.h"

namespace velmira {

class BottleneckUnion {
public:
    // index must have no directed links.
    explicit BottleneckUnion(const GraphIndex& index);

    // 0 when no path joins start and end.
    double TimeToFailure(const double* lives, int32_t start, int32_t end);

private:
    struct Placed {  // a link in its bucket
        int32_t a;   // its ends, and after the bucket's first pass their roots
        int32_t b;
        double worth;
    };
    int32_t Find(int32_t v);
    void FillBuckets(const double* lives);
    // The worth at which the links of placed_[first, last), whose ends hold
    // their roots from before the bucket, first join start_root and end_root.
    double Replay(int32_t first, int32_t last, int32_t start_root, int32_t end_root);
    int32_t FindReplay(int32_t v);

    const GraphIndex& index_;
    std::vector<int32_t> from_;  // per link, its ends
    std::vector<int32_t> to_;
    std::vector<double> worth_;  // per link
    std::vector<Placed> placed_;  // the links by bucket, from the highest worth down
    std::vector<int32_t> bucket_start_;
    std::vector<int32_t> parent_;  // per node; a root holds minus the size of its set
    std::vector<int32_t> replay_parent_;  // per node, for the replay of one bucket
    std::vector<int32_t> replay_order_;   // the replayed bucket's places, sorted
    int32_t bucket_bits_ = 0;
};

}  // namespace velmira
