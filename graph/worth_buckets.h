// The order of falling worth in which the union-find passes of the K-terminal
// and the service trials join one stage's links: a counting sort into about
// one bucket per link by where the worth lies in the stage's range, then each
// bucket sorted on the exact worth. Scratch is sized by the constructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmira {

struct WorthLink {  // a link with its worth and its ends
    double worth;
    int32_t a;
    int32_t b;
};

class WorthBuckets {
public:
    // Room for stages of up to links links.
    explicit WorthBuckets(int32_t links);

    // Takes the links [first, last), each worth more than low and not more
    // than high, in place of the stage before.
    void Fill(const WorthLink* first, const WorthLink* last, double high, double low);

    // Calls join(link) on the stage's links in order of falling worth until it
    // returns true; returns whether it did. Links of equal worth come in any
    // order. The buckets are all sorted before the first join: sorting each
    // only as the pass reaches it, between the joins' finds, was measured 7 %
    // slower where nearly every link passes.
    template <typename Join>
    bool Pass(Join join)
    {
        SortBuckets();
        const WorthLink* p = sorted_.data();
        const WorthLink* const end = p + starts_[size_t(buckets_)];
        for (; p < end; ++p)
            if (join(*p)) return true;
        return false;
    }

private:
    void SortBuckets();
    void SortBucket(int32_t first, int32_t last);

    std::vector<WorthLink> sorted_;  // the stage's links by bucket, from the highest worth down
    std::vector<int32_t> starts_;    // per bucket, where it begins in sorted_; then the end
    int32_t buckets_ = 0;
};

}  // namespace velmira
