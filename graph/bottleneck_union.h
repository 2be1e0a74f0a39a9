// The time to failure of one trial of an undirected network, as MaximinSearch
// gives it, by a union-find pass: each link is worth the smallest lifetime of
// itself and its two ends; links join their ends' sets in order of falling
// worth until start and end share a set, and the worth of the link that joined
// them is the time. No path outlives the best link at start nor the best at
// end, so the links above that bound join unsorted; the rest go through a
// counting sort on the worths' leading bits (from the words, in stages down
// from the bound, until one holds the time), about one bucket per link, each
// bucket sorted on the exact worth when the pass reaches it. Scratch is sized
// by the constructor: a trial allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_index.h"
#include "graph/lifetime_words.h"

namespace velmira {

class BottleneckUnion {
public:
    // index must have no directed links.
    explicit BottleneckUnion(const GraphIndex& index);

    // 0 when no path joins start and end.
    double TimeToFailure(const double* lives, int32_t start, int32_t end);

    // Whether the elements' rates are few enough for the form below.
    bool TakesWords() const;
    // The same time, bit for bit, from the elements' words (DrawWords, the
    // nodes then the links), with the logarithm of only the links that the
    // search may need in order, and of their ends: those not above the bound
    // that the links at start and at end give, taken in stages down from it
    // until one holds the time. Only where TakesWords().
    double TimeToFailure(const uint32_t* words, int32_t start, int32_t end);

private:
    struct Ends {  // two nodes: a link's ends, or the roots of the sets of start and of end
        int32_t start;
        int32_t end;
    };
    struct Placed {  // a link in its bucket
        int32_t a;   // its ends
        int32_t b;
        double worth;
    };
    int32_t Find(int32_t v);
    // The roots a and c as one set; returns its root.
    int32_t Unite(int32_t a, int32_t c);
    // Joins the links worth more than bound, lists the rest in below_ with
    // their worths in worth_, and returns how many those are.
    int32_t Split(const double* lives, double bound);
    // The same from the elements' words, the worths left to the stages.
    int32_t SplitWords(const uint32_t* words, double bound);
    void JoinAbove(int32_t count);  // the first count links of above_
    // Moves the links worth more than low from the first remaining of below_
    // to stage_, with their worths in worth_, and returns how many; the rest
    // stay at the front of below_, their number in remaining.
    int32_t TakeStage(const uint32_t* words, double low, int32_t& remaining);
    // The time, from the sets of the links above bound and the below links not yet placed.
    double Descend(int32_t below, double bound, int32_t start, int32_t end);
    // Joins the count links, worth more than low and not more than high, in
    // order of falling worth; true, with the time, once start and end share a set.
    bool JoinStage(const int32_t* links, int32_t count, double high, double low, Ends& ends, double& time);
    // Places the links, none worth more than high (nor, unless low is 0, low
    // or less), in their buckets; returns the number of buckets.
    int32_t FillBuckets(const int32_t* links, int32_t count, double high, double low);
    void SortBucket(int32_t first, int32_t last);

    const GraphIndex& index_;
    std::vector<int32_t> from_;  // per link, its ends
    std::vector<int32_t> to_;
    std::vector<double> worth_;  // per link
    std::vector<Ends> above_;         // the ends of the links worth more than the bound
    std::vector<int32_t> below_;      // the others
    std::vector<int32_t> stage_;      // the links of below_ that a stage of the words' descent takes
    std::vector<int32_t> bucket_of_;  // per link of below_
    std::vector<Placed> placed_;  // the links by bucket, from the highest worth down
    std::vector<int32_t> bucket_start_;
    std::vector<int32_t> parent_;  // per node; a root holds minus the size of its set
    int32_t bucket_bits_ = 0;
    LifetimeWords words_;
};

}  // namespace velmira
