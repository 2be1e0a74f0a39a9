#include "graph/bottleneck_union.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
      bucket_of_(static_cast<size_t>(index.link_count)),
      placed_(static_cast<size_t>(index.link_count)),
      parent_(static_cast<size_t>(index.node_count))
{
    // Each undirected link shows twice among the arcs; keep it once, from its lower end.
    for (int32_t u = 0; u < index.node_count; ++u)
        for (int64_t a = index.first_arc[u]; a < index.first_arc[u + 1]; ++a) {
            const Arc arc = index.arcs[static_cast<size_t>(a)];
            if (u <= arc.head) {
                from_[static_cast<size_t>(arc.link)] = u;
                to_[static_cast<size_t>(arc.link)] = arc.head;
            }
        }
    // About one bucket per link: most hold a few links.
    while (bucket_bits_ < 24 && (int64_t{1} << bucket_bits_) < index.link_count) ++bucket_bits_;
    bucket_start_.resize((size_t{1} << bucket_bits_) + 2);
}

int32_t BottleneckUnion::Find(int32_t v)
{
    int32_t* parent = parent_.data();
    while (parent[v] >= 0) {
        const int32_t up = parent[v];
        if (parent[up] >= 0) parent[v] = parent[up];  // path halving
        v = up;
    }
    return v;
}

double BottleneckUnion::StarBound(const double* lives, int32_t start, int32_t end) const
{
    const double* link_lives = lives + index_.node_count;
    const auto best_link = [&](int32_t v) {
        double best = 0.0;
        for (int64_t a = index_.first_arc[v]; a < index_.first_arc[v + 1]; ++a) {
            const Arc arc = index_.arcs[static_cast<size_t>(a)];
            best = std::max(best, std::min({lives[v], link_lives[arc.link], lives[arc.head]}));
        }
        return best;
    };
    return std::min(best_link(start), best_link(end));
}

int32_t BottleneckUnion::Unite(int32_t a, int32_t c)
{
    int32_t* parent = parent_.data();
    if (parent[a] > parent[c]) std::swap(a, c);  // a holds the larger set
    parent[a] += parent[c];
    parent[c] = a;
    return a;
}

int32_t BottleneckUnion::Split(const double* lives, double bound)
{
    const int32_t links = index_.link_count;
    const double* link_lives = lives + index_.node_count;
    const int32_t* from = from_.data();
    const int32_t* to = to_.data();
    int32_t* above = above_.data();
    int32_t* below = below_.data();
    double* worth = worth_.data();
    int32_t ups = 0, downs = 0;
    for (int32_t l = 0; l < links; ++l) {
        const double w = std::min({link_lives[l], lives[from[l]], lives[to[l]]});
        worth[l] = w;
        // Both lists take the link; only one count moves, so no branch guesses wrong.
        const bool up = w > bound;
        above[ups] = l;
        below[downs] = l;
        ups += up;
        downs += !up;
    }
    for (int32_t i = 0; i < ups; ++i) {
        const size_t l = static_cast<size_t>(above[i]);
        const int32_t a = Find(from[l]), c = Find(to[l]);
        if (a != c) Unite(a, c);
    }
    return downs;
}

void BottleneckUnion::FillBuckets(int32_t count, double bound)
{
    const int32_t* below = below_.data();
    const double* worth = worth_.data();
    // No link here is worth more than the bound; when it is infinite, the highest finite worth.
    uint64_t high = std::isfinite(bound) ? Bits(bound) : 0;
    if (!std::isfinite(bound))
        for (int32_t i = 0; i < count; ++i) {
            const double w = worth[below[i]];
            if (std::isfinite(w)) high = std::max(high, Bits(w));
        }
    // Bucket 0 holds the links that never fail, bucket 1 + j the j-th below
    // that. The buckets span twelve octaves below it, where nearly all
    // times to failure lie; the last bucket takes whatever is lower still.
    const int32_t buckets = int32_t{1} << bucket_bits_;
    const uint64_t span = uint64_t{12} << 52;  // twelve steps of the exponent
    int32_t shift = 0;
    while ((span >> shift) >= uint64_t(buckets)) ++shift;
    std::fill(bucket_start_.begin(), bucket_start_.end(), 0);
    int32_t* bucket_of = bucket_of_.data();
    for (int32_t i = 0; i < count; ++i) {
        const double w = worth[below[i]];
        int32_t bucket = 0;
        if (std::isfinite(w))
            bucket = 1 + static_cast<int32_t>(std::min<uint64_t>((high - Bits(w)) >> shift, uint64_t(buckets) - 1));
        bucket_of[i] = bucket;
        ++bucket_start_[static_cast<size_t>(bucket) + 1];
    }
    for (size_t b = 1; b < bucket_start_.size(); ++b) bucket_start_[b] += bucket_start_[b - 1];
    for (int32_t i = 0; i < count; ++i) {
        const size_t l = static_cast<size_t>(below[i]);
        placed_[static_cast<size_t>(bucket_start_[static_cast<size_t>(bucket_of[i])]++)] = Placed{from_[l], to_[l], worth[l]};
    }
    // The fill moved every start to its bucket's end, which is the next one's start.
    for (size_t b = bucket_start_.size() - 1; b > 0; --b) bucket_start_[b] = bucket_start_[b - 1];
    bucket_start_[0] = 0;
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

double BottleneckUnion::TimeToFailure(const double* lives, int32_t start, int32_t end)
{
    // No path outlives the best link at start, nor the best at end: the links
    // above that bound cannot join the two, so they join their sets in any
    // order (the order of the links, kind to the caches), and only the links
    // below it are sorted.
    const double bound = StarBound(lives, start, end);
    std::fill(parent_.begin(), parent_.end(), -1);
    const int32_t below = Split(lives, bound);
    FillBuckets(below, bound);
    int32_t start_root = Find(start), end_root = Find(end);
    // The links join in order of falling worth, so the first that would put
    // start and end in one set gives the time; links of equal worth give the
    // same time whichever of them comes first.
    for (size_t b = 0; b + 1 < bucket_start_.size(); ++b) {
        const int32_t first = bucket_start_[b], last = bucket_start_[b + 1];
        if (last - first > 1) SortBucket(first, last);
        for (int32_t p = first; p < last; ++p) {
            const Placed& link = placed_[static_cast<size_t>(p)];
            const int32_t a = Find(link.a), c = Find(link.b);
            if (a == c) continue;
            if ((a == start_root && c == end_root) || (a == end_root && c == start_root)) return link.worth;
            const int32_t root = Unite(a, c);
            if (a == start_root || c == start_root) start_root = root;
            if (a == end_root || c == end_root) end_root = root;
        }
    }
    return 0.0;
}

}  // namespace velmira
