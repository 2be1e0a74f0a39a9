#include "graph/creation_turnip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace velmira {

CreationTurnip::CreationTurnip(const GraphIndex& index)
    : index_(index),
      last_stage_(index.rates.size()),
      born_(index.rates.size()),
      parent_(size_t(index.node_count)),
      size_(size_t(index.node_count)),
      next_(size_t(index.node_count)),
      holds_(size_t(index.node_count)),
      ending_(index.rates.size() + 1),
      stages_(index.rates.size())
{
    order_.reserve(index.rates.size());
    from_.resize(size_t(index.link_count));
    to_.resize(size_t(index.link_count));
    for (int32_t v = 0; v < index.node_count; ++v)
        for (int64_t arc = index.first_arc[size_t(v)]; arc < index.first_arc[size_t(v) + 1]; ++arc) {
            from_[size_t(index.arcs[size_t(arc)].link)] = v;
            to_[size_t(index.arcs[size_t(arc)].link)] = index.arcs[size_t(arc)].head;
        }
}

void CreationTurnip::BirthRates(const GraphIndex& index, double t, std::vector<double>& rates)
{
    rates.resize(index.rates.size());
    for (size_t e = 0; e < rates.size(); ++e) {
        const double rate = index.rates[e];
        rates[e] = rate == 0.0 ? std::numeric_limits<double>::infinity() : -std::log(-std::expm1(-rate * t));
    }
}

int32_t CreationTurnip::Find(int32_t v)
{
    while (parent_[size_t(v)] != v) {
        parent_[size_t(v)] = parent_[size_t(parent_[size_t(v)])];
        v = parent_[size_t(v)];
    }
    return v;
}

// Joining two components takes every link between them out of the race: the
// smaller one's nodes are walked, so a node is walked at most log2(nodes) times.
void CreationTurnip::Join(int32_t a, int32_t b, int32_t stage)
{
    int32_t big = Find(a), small = Find(b);
    if (big == small) return;
    if (size_[size_t(big)] < size_[size_t(small)]) std::swap(big, small);
    int32_t v = small;
    do {
        for (int64_t arc = index_.first_arc[size_t(v)]; arc < index_.first_arc[size_t(v) + 1]; ++arc) {
            const Arc& to = index_.arcs[size_t(arc)];
            const size_t link = size_t(index_.node_count) + size_t(to.link);
            if (!born_[link] && last_stage_[link] < 0 && Find(to.head) == big) last_stage_[link] = stage;
        }
        v = next_[size_t(v)];
    } while (v != small);
    std::swap(next_[size_t(big)], next_[size_t(small)]);
    parent_[size_t(small)] = big;
    size_[size_t(big)] += size_[size_t(small)];
    if (holds_[size_t(small)] > 0) {
        if (holds_[size_t(big)] > 0) --terminal_sets_;
        holds_[size_t(big)] += holds_[size_t(small)];
    }
}

void CreationTurnip::Born(int32_t element, int32_t stage)
{
    born_[size_t(element)] = 1;
    if (element < index_.node_count) {
        for (int64_t arc = index_.first_arc[size_t(element)]; arc < index_.first_arc[size_t(element) + 1]; ++arc) {
            const Arc& to = index_.arcs[size_t(arc)];
            if (born_[size_t(index_.node_count) + size_t(to.link)] && born_[size_t(to.head)])
                Join(element, to.head, stage);
        }
        return;
    }
    const size_t link = size_t(element - index_.node_count);
    if (born_[size_t(from_[link])] && born_[size_t(to_[link])]) Join(from_[link], to_[link], stage);
}

// Elements that never fail are born before the first stage; each stage ends
// with the birth of an element still in the race. An element races in every
// stage up to the one its birth ends or after which it leaves the race, so a
// stage's rate is the sum over the elements whose last stage is it or later,
// summed from the last stage down.
template <typename AllJoined>
int32_t CreationTurnip::Grow(const std::vector<double>& rates, const double* births, AllJoined joined_now)
{
    const int32_t elements = static_cast<int32_t>(rates.size());
    std::iota(parent_.begin(), parent_.end(), 0);
    std::iota(next_.begin(), next_.end(), 0);
    std::fill(size_.begin(), size_.end(), 1);
    std::fill(born_.begin(), born_.end(), 0);
    std::fill(last_stage_.begin(), last_stage_.end(), -1);
    order_.clear();
    for (int32_t e = 0; e < elements; ++e) {
        if (rates[size_t(e)] == std::numeric_limits<double>::infinity())
            continue;
        if (rates[size_t(e)] > 0.0) order_.push_back(e);
    }
    for (int32_t e = 0; e < elements; ++e)
        if (rates[size_t(e)] == std::numeric_limits<double>::infinity()) {
            last_stage_[size_t(e)] = 0;
            Born(e, 0);
        }
    std::sort(order_.begin(), order_.end(), [births](int32_t a, int32_t b) { return births[a] < births[b]; });
    int32_t stage = 0;
    bool joined = joined_now();
    for (size_t i = 0; i < order_.size() && !joined; ++i) {
        const int32_t e = order_[i];
        if (last_stage_[size_t(e)] >= 0) continue;
        last_stage_[size_t(e)] = ++stage;
        Born(e, stage);
        joined = joined_now();
    }
    if (!joined) return -1;
    std::fill(ending_.begin(), ending_.begin() + stage + 1, 0.0);
    for (int32_t e : order_) {
        const int32_t last = last_stage_[size_t(e)] < 0 ? stage : last_stage_[size_t(e)];
        ending_[size_t(last)] += rates[size_t(e)];
    }
    double racing = 0.0;
    for (int32_t k = stage; k >= 1; --k) {
        racing += ending_[size_t(k)];
        stages_[size_t(k - 1)] = racing;
    }
    return stage;
}

int32_t CreationTurnip::Stages(const std::vector<double>& rates, const double* births, int32_t start, int32_t end)
{
    return Grow(rates, births, [this, start, end] { return Joined(start, end); });
}

// A component of two or more nodes was joined by links born between born
// nodes, so one that holds every terminal means they are all born and joined.
// The counts are cleared again, so that start and end find them all 0.
int32_t CreationTurnip::Stages(const std::vector<double>& rates, const double* births,
                               const std::vector<int32_t>& terminals)
{
    for (const int32_t v : terminals) holds_[size_t(v)] = 1;
    terminal_sets_ = static_cast<int32_t>(terminals.size());
    const int32_t stages = Grow(rates, births, [this] { return terminal_sets_ == 1; });
    std::fill(holds_.begin(), holds_.end(), 0);
    return stages;
}

bool CreationTurnip::Joined(int32_t start, int32_t end)
{
    return born_[size_t(start)] && born_[size_t(end)] && Find(start) == Find(end);
}

}  // namespace velmira
