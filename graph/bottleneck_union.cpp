#include "graph/bottleneck_union.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graph/lifetimes.h"
#include "graph/union_find.h"

namespace velmira {

namespace {

// Positive doubles order as their bit patterns do.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

BottleneckUnion::BottleneckUnion(const GraphIndex& index)
    : index_(index),
      from_(static_cast<size_t>(index.link_count)),
      to_(static_cast<size_t>(index.link_count)),
      worth_(static_cast<size_t>(index.link_count)),
      above_(static_cast<size_t>(index.link_count)),
      below_(static_cast<size_t>(index.link_count)),
      stage_(static_cast<size_t>(index.link_count)),
      bucket_of_(static_cast<size_t>(index.link_count)),
      placed_(static_cast<size_t>(index.link_count)),
      parent_(static_cast<size_t>(index.node_count)),
      words_(index.rates)
{
    LinkEnds(index, from_.data(), to_.data());
    // About one bucket per link: most hold a few links.
    while (bucket_bits_ < 24 && (int64_t{1} << bucket_bits_) < index.link_count) ++bucket_bits_;
    bucket_start_.resize((size_t{1} << bucket_bits_) + 2);
}

int32_t BottleneckUnion::Find(int32_t v) { return FindRoot(parent_.data(), v); }

int32_t BottleneckUnion::Unite(int32_t a, int32_t c)
{ return UniteRoots(parent_.data(), a, c); }

int32_t BottleneckUnion::Split(const double* lives, double bound)
{
    const int32_t links = index_.link_count;
    const double* link_lives = lives + index_.node_count;
    const int32_t* from = from_.data();
    const int32_t* to = to_.data();
    Ends* above = above_.data();
    int32_t* below = below_.data();
    double* worth = worth_.data();
    int32_t ups = 0, downs = 0;
    for (int32_t l = 0; l < links; ++l) {
        const double w = std::min({link_lives[l], lives[from[l]], lives[to[l]]});
        worth[l] = w;
        // Both lists take the link; only one count moves, so no branch guesses wrong.
        const bool up = w > bound;
        above[ups] = Ends{from[l], to[l]};
        below[downs] = l;
        ups += up;
        downs += !up;
    }
    JoinAbove(ups);
    return downs;
}

int32_t BottleneckUnion::SplitWords(const uint32_t* words, double bound)
{
    // An element's lifetime is above the bound exactly when its word is below
    // its rate's first word whose lifetime is not.
    words_.SetLevel(bound);
    const int32_t nodes = index_.node_count, links = index_.link_count;
    const int32_t* from = from_.data();
    const int32_t* to = to_.data();
    const auto above_bound = [&](int32_t e) { return words_.Above(words, e); };
    Ends* above = above_.data();
    int32_t* below = below_.data();
    int32_t ups = 0, downs = 0;
    for (int32_t l = 0; l < links; ++l) {
        // & without a branch: which way a link goes is a coin toss to the processor.
        const bool up = (int{above_bound(nodes + l)} & int{above_bound(from[l])} & int{above_bound(to[l])}) != 0;
        above[ups] = Ends{from[l], to[l]};
        below[downs] = l;
        ups += up;
        downs += !up;
    }
    JoinAbove(ups);
    return downs;
}

int32_t BottleneckUnion::TakeStage(const uint32_t* words, double low, int32_t& remaining)
{
    const int32_t nodes = index_.node_count;
    int32_t* below = below_.data();
    int32_t* stage = stage_.data();
    int32_t taken = 0, kept = 0;
    if (low > 0.0) {
        words_.SetLevel(low);
        const int32_t* from = from_.data();
        const int32_t* to = to_.data();
        const auto above_low = [&](int32_t e) { return words_.Above(words, e); };
        // The links kept for a later stage close up in below_ behind the ones read.
        for (int32_t i = 0; i < remaining; ++i) {
            const int32_t l = below[i];
            const bool in = (int{above_low(nodes + l)} & int{above_low(from[l])} & int{above_low(to[l])}) != 0;
            stage[taken] = l;
            below[kept] = l;
            taken += in;
            kept += !in;
        }
    } else {
        std::copy(below, below + remaining, stage);
        taken = remaining;
    }
    remaining = kept;
    // The logarithms of only the links of this stage and of their ends.
    double* worth = worth_.data();
    for (int32_t i = 0; i < taken; ++i) {
        const int32_t l = stage[i];
        worth[l] = words_.Worth(words, nodes + l, from_[static_cast<size_t>(l)], to_[static_cast<size_t>(l)]);
    }
    return taken;
}

void BottleneckUnion::JoinAbove(int32_t count)
{
    const Ends* above = above_.data();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = Find(above[i].start), c = Find(above[i].end);
        if (a != c) Unite(a, c);
    }
}

int32_t BottleneckUnion::FillBuckets(const int32_t* links, int32_t count, double high_time, double low)
{
    const double* worth = worth_.data();
    // No link here is worth more than high_time; when it is infinite, the highest finite worth.
    uint64_t high = std::isfinite(high_time) ? Bits(high_time) : 0;
    if (!std::isfinite(high_time))
        for (int32_t i = 0; i < count; ++i) {
            const double w = worth[links[i]];
            if (std::isfinite(w)) high = std::max(high, Bits(w));
        }
    // Bucket 0 holds the links that never fail, bucket 1 + j the j-th below
    // high, about one bucket per link. The buckets span the stage's own
    // range, or, for the last stage, twelve octaves below high, where nearly
    // all times to failure lie; the last bucket takes whatever is lower still.
    int32_t bits = 0;
    while (bits < bucket_bits_ && (int64_t{1} << bits) < count) ++bits;
    const int32_t buckets = int32_t{1} << bits;
    const uint64_t span = low > 0.0 ? high - Bits(low) : uint64_t{12} << 52;  // twelve steps of the exponent
    int32_t shift = 0;
    while ((span >> shift) >= uint64_t(buckets)) ++shift;
    int32_t* start = bucket_start_.data();
    std::fill(start, start + buckets + 2, 0);
    int32_t* bucket_of = bucket_of_.data();
    for (int32_t i = 0; i < count; ++i) {
        const double w = worth[links[i]];
        int32_t bucket = 0;
        if (std::isfinite(w))
            bucket = 1 + static_cast<int32_t>(std::min<uint64_t>((high - Bits(w)) >> shift, uint64_t(buckets) - 1));
        bucket_of[i] = bucket;
        ++start[bucket + 1];
    }
    for (int32_t b = 1; b < buckets + 2; ++b) start[b] += start[b - 1];
    for (int32_t i = 0; i < count; ++i) {
        const size_t l = static_cast<size_t>(links[i]);
        placed_[static_cast<size_t>(start[bucket_of[i]]++)] = Placed{from_[l], to_[l], worth[l]};
    }
    // The fill moved every start to its bucket's end, which is the next one's start.
    for (int32_t b = buckets + 1; b > 0; --b) start[b] = start[b - 1];
    start[0] = 0;
    return buckets + 1;
}

void BottleneckUnion::SortBucket(int32_t first, int32_t last)
{
    Placed* placed = placed_.data();
    // The last bucket may hold many links, when the time lies far below the bound.
    if (last - first > 32) {
        std::sort(placed + first, placed + last, [](const Placed& x, const Placed& y) { return x.worth > y.worth; });
        return;
    }
    // Most buckets hold a link or two: an insertion sort on falling worth.
    for (int32_t p = first + 1; p < last; ++p) {
        const Placed link = placed[p];
        int32_t q = p;
        for (; q > first && placed[q - 1].worth < link.worth; --q) placed[q] = placed[q - 1];
        placed[q] = link;
    }
}

namespace {

// No path outlives the best link at start, nor the best at end.
template <typename Life>
double StarBound(const GraphIndex& index, Life life, int32_t start, int32_t end)
{
    const auto best_link = [&](int32_t v) {
        double best = 0.0;
        for (int64_t a = index.first_arc[v]; a < index.first_arc[v + 1]; ++a) {
            const Arc arc = index.arcs[static_cast<size_t>(a)];
            best = std::max(best, std::min({life(v), life(index.node_count + arc.link), life(arc.head)}));
        }
        return best;
    };
    return std::min(best_link(start), best_link(end));
}

}  // namespace

bool BottleneckUnion::TakesWords() const { return words_.Few(); }

double BottleneckUnion::TimeToFailure(const double* lives, int32_t start, int32_t end)
{
    const double bound = StarBound(index_, [lives](int32_t e) { return lives[e]; }, start, end);
    std::fill(parent_.begin(), parent_.end(), -1);
    return Descend(Split(lives, bound), bound, start, end);
}

double BottleneckUnion::TimeToFailure(const uint32_t* words, int32_t start, int32_t end)
{
    const double* rates = index_.rates.data();
    const double bound = StarBound(index_, [&](int32_t e) { return LifetimeOf(words[e], rates[e]); }, start, end);
    std::fill(parent_.begin(), parent_.end(), -1);
    int32_t remaining = SplitWords(words, bound);
    Ends ends{Find(start), Find(end)};
    // The time lies anywhere from the bound down to a small part of it, and
    // most links below the bound lie below the time: stages from the bound
    // down take the logarithm and the sort of only the links down to the
    // stage that holds the time. On a grid four trials in ten go on to the
    // second stage and one in seven to the third, and the links' logarithms
    // fall to less than half.
    constexpr double kStageLows[] = {0.7, 0.4, 0.15, 0.0};  // each stage's lower end, in parts of the bound
    double high = bound;
    for (const double part : kStageLows) {
        const double low = std::isfinite(bound) ? part * bound : 0.0;
        const int32_t taken = TakeStage(words, low, remaining);
        double time = 0.0;
        if (JoinStage(stage_.data(), taken, high, low, ends, time)) return time;
        if (remaining == 0) break;
        high = low;
    }
    return 0.0;
}

double BottleneckUnion::Descend(int32_t below, double bound, int32_t start, int32_t end)
{
    Ends ends{Find(start), Find(end)};
    double time = 0.0;
    return JoinStage(below_.data(), below, bound, 0.0, ends, time) ? time : 0.0;
}

bool BottleneckUnion::JoinStage(const int32_t* links, int32_t count, double high, double low, Ends& ends,
                                double& time)
{
    const int32_t buckets = FillBuckets(links, count, high, low);
    // The links join in order of falling worth, so the first that would put
    // start and end in one set gives the time; links of equal worth give the
    // same time whichever of them comes first.
    for (int32_t b = 0; b < buckets; ++b) {
        const int32_t first = bucket_start_[static_cast<size_t>(b)], last = bucket_start_[static_cast<size_t>(b) + 1];
        if (last - first > 1) SortBucket(first, last);
        for (int32_t p = first; p < last; ++p) {
            const Placed& link = placed_[static_cast<size_t>(p)];
            const int32_t a = Find(link.a), c = Find(link.b);
            if (a == c) continue;
            if ((a == ends.start && c == ends.end) || (a == ends.end && c == ends.start)) {
                time = link.worth;
                return true;
            }
            const int32_t root = Unite(a, c);
            if (a == ends.start || c == ends.start) ends.start = root;
            if (a == ends.end || c == ends.end) ends.end = root;
        }
    }
    return false;
}

}  // namespace velmira
