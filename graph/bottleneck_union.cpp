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
      placed_(static_cast<size_t>(index.link_count)),
      parent_(static_cast<size_t>(index.node_count)),
      replay_parent_(static_cast<size_t>(index.node_count))
{
    replay_order_.reserve(static_cast<size_t>(index.link_count));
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

void BottleneckUnion::FillBuckets(const double* lives)
{
    const int32_t links = index_.link_count;
    const double* link_lives = lives + index_.node_count;
    uint64_t high = 0;
    for (int32_t l = 0; l < links; ++l) {
        const size_t k = static_cast<size_t>(l);
        const double w = std::min({link_lives[l], lives[from_[k]], lives[to_[k]]});
        worth_[k] = w;
        if (std::isfinite(w)) high = std::max(high, Bits(w));
    }
    // Bucket 0 holds the links that never fail, bucket 1 + j the j-th below the
    // highest worth. The buckets span twelve octaves below it, where nearly all
    // times to failure lie; the last bucket takes whatever is lower still.
    const int32_t buckets = int32_t{1} << bucket_bits_;
    const uint64_t span = uint64_t{12} << 52;  // twelve steps of the exponent
    int32_t shift = 0;
    while ((span >> shift) >= uint64_t(buckets)) ++shift;
    const auto bucket_of = [&](double w) -> size_t {
        if (!std::isfinite(w)) return 0;
        const uint64_t below = high - Bits(w);
        return 1 + static_cast<size_t>(std::min<uint64_t>(below >> shift, uint64_t(buckets) - 1));
    };
    std::fill(bucket_start_.begin(), bucket_start_.end(), 0);
    for (int32_t l = 0; l < links; ++l) ++bucket_start_[bucket_of(worth_[static_cast<size_t>(l)]) + 1];
    for (size_t b = 1; b < bucket_start_.size(); ++b) bucket_start_[b] += bucket_start_[b - 1];
    for (int32_t l = 0; l < links; ++l) {
        const size_t k = static_cast<size_t>(l);
        placed_[static_cast<size_t>(bucket_start_[bucket_of(worth_[k])]++)] = Placed{from_[k], to_[k], worth_[k]};
    }
    // The fill moved every start to its bucket's end, which is the next one's start.
    for (size_t b = bucket_start_.size() - 1; b > 0; --b) bucket_start_[b] = bucket_start_[b - 1];
    bucket_start_[0] = 0;
}

int32_t BottleneckUnion::FindReplay(int32_t v)
{
    while (replay_parent_[static_cast<size_t>(v)] != v) {
        const int32_t up = replay_parent_[static_cast<size_t>(replay_parent_[static_cast<size_t>(v)])];
        replay_parent_[static_cast<size_t>(v)] = up;
        v = up;
    }
    return v;
}

double BottleneckUnion::Replay(int32_t first, int32_t last, int32_t start_root, int32_t end_root)
{
    // Falling worth; ties in bucket order, so the replay is the same every time.
    replay_order_.clear();
    for (int32_t p = first; p < last; ++p) replay_order_.push_back(p);
    std::stable_sort(replay_order_.begin(), replay_order_.end(), [this](int32_t x, int32_t y) {
        return placed_[static_cast<size_t>(x)].worth > placed_[static_cast<size_t>(y)].worth;
    });
    for (int32_t p : replay_order_) {
        const Placed& link = placed_[static_cast<size_t>(p)];
        replay_parent_[static_cast<size_t>(link.a)] = link.a;
        replay_parent_[static_cast<size_t>(link.b)] = link.b;
    }
    replay_parent_[static_cast<size_t>(start_root)] = start_root;
    replay_parent_[static_cast<size_t>(end_root)] = end_root;
    for (int32_t p : replay_order_) {
        const Placed& link = placed_[static_cast<size_t>(p)];
        const int32_t a = FindReplay(link.a), b = FindReplay(link.b);
        if (a == b) continue;
        replay_parent_[static_cast<size_t>(b)] = a;
        if (FindReplay(start_root) == FindReplay(end_root)) return link.worth;
    }
    return 0.0;  // not reached: the bucket as a whole joined the two
}

double BottleneckUnion::TimeToFailure(const double* lives, int32_t start, int32_t end)
{
    FillBuckets(lives);
    std::fill(parent_.begin(), parent_.end(), -1);
    int32_t* parent = parent_.data();
    int32_t start_root = start, end_root = end;
    for (size_t b = 0; b + 1 < bucket_start_.size(); ++b) {
        const int32_t first = bucket_start_[b], last = bucket_start_[b + 1];
        if (first == last) continue;
        // First the roots from before the bucket, kept for a replay; then the joins.
        for (int32_t p = first; p < last; ++p) {
            Placed& link = placed_[static_cast<size_t>(p)];
            link.a = Find(link.a);
            link.b = Find(link.b);
        }
        const int32_t start_before = start_root, end_before = end_root;
        for (int32_t p = first; p < last; ++p) {
            const Placed& link = placed_[static_cast<size_t>(p)];
            int32_t a = Find(link.a), c = Find(link.b);
            if (a == c) continue;
            if (parent[a] > parent[c]) std::swap(a, c);  // a holds the larger set
            parent[a] += parent[c];
            parent[c] = a;
            if (c == start_root) start_root = a;
            if (c == end_root) end_root = a;
        }
        if (start_root == end_root) return Replay(first, last, start_before, end_before);
    }
    return 0.0;
}

}  // namespace velmira
