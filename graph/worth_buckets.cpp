#include "graph/worth_buckets.h"

#include <algorithm>
#include <cmath>

namespace velmira {

WorthBuckets::WorthBuckets(int32_t links)
    : sorted_(static_cast<size_t>(links)), starts_(static_cast<size_t>(links) + 2)
{
}

// A bucket's number never rises with the worth, however the arithmetic
// rounds, so the buckets in turn, each sorted, are in order. A stage of few
// links, or one without a finite range, is one bucket.
void WorthBuckets::Fill(const WorthLink* first, const WorthLink* last, double high, double low)
{
    const int32_t count = static_cast<int32_t>(last - first);
    int32_t* const starts = starts_.data();
    WorthLink* const sorted = sorted_.data();
    constexpr int32_t kFew = 64;
    if (count < kFew || !std::isfinite(high) || !(high > low)) {
        std::copy(first, last, sorted);
        starts[0] = 0;
        starts[1] = count;
        buckets_ = 1;
        return;
    }
    const double scale = static_cast<double>(count) / (high - low);
    const auto bucket = [high, scale, count](double worth) {
        return std::min(static_cast<int32_t>((high - worth) * scale), count - 1);
    };
    std::fill(starts, starts + count + 1, 0);
    for (const WorthLink* p = first; p < last; ++p) ++starts[bucket(p->worth) + 1];
    for (int32_t k = 0; k < count; ++k) starts[k + 1] += starts[k];
    for (const WorthLink* p = first; p < last; ++p) sorted[starts[bucket(p->worth)]++] = *p;
    // The fill moved every start to its bucket's end, which is the next one's start.
    for (int32_t k = count; k > 0; --k) starts[k] = starts[k - 1];
    starts[0] = 0;
    buckets_ = count;
}

void WorthBuckets::SortBuckets()
{
    for (int32_t k = 0; k < buckets_; ++k) {
        const int32_t first = starts_[size_t(k)], last = starts_[size_t(k) + 1];
        if (last - first > 1) SortBucket(first, last);
    }
}

void WorthBuckets::SortBucket(int32_t first, int32_t last)
{
    WorthLink* const sorted = sorted_.data();
    // A bucket of one stage that holds every link may still hold many.
    if (last - first > 32) {
        std::sort(sorted + first, sorted + last,
                  [](const WorthLink& x, const WorthLink& y) { return x.worth > y.worth; });
        return;
    }
    // Most buckets hold a link or two: an insertion sort on falling worth.
    for (int32_t p = first + 1; p < last; ++p) {
        const WorthLink link = sorted[p];
        int32_t q = p;
        for (; q > first && sorted[q - 1].worth < link.worth; --q) sorted[q] = sorted[q - 1];
        sorted[q] = link;
    }
}

}  // namespace velmira
