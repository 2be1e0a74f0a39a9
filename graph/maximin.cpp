/*
 * Answers one trial's bottleneck from start to end: the start enters the heap at the lesser of its
 * own and the end's lifetimes, the largest key is popped, and each arc offers its head the minimum
 * of that key and the link's and head's lifetimes. A node that improves again is pushed anew
 * rather than raised in place.
 */
#include "graph/maximin.h"

#include <algorithm>

namespace velmira {


MaximinSearch::MaximinSearch(const GraphIndex& index)
    : index_(index), best_(static_cast<size_t>(index.node_count)), best_stamp_(best_.size(), -1)
{
    heap_.reserve(index.arcs.size() + 1);
}

void MaximinSearch::Push(double key, int32_t node)
{
    heap_.push_back(Entry{key, node});
    std::push_heap(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

MaximinSearch::Entry MaximinSearch::Pop()
{
    std::pop_heap(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const Entry top = heap_.back();
    heap_.pop_back();
    return top;
}

double MaximinSearch::TimeToFailure(const double* lives, int32_t start, int32_t end)
{
    // A new stamp makes every best_ entry from earlier trials count as unset, so best_ never has
    // to be cleared.
    ++stamp_;
    heap_.clear();
    const double* link_lives = lives + index_.node_count;
    // No path outlives the end node itself: the search need not look above it.
    const double first = std::min(lives[start], lives[end]);
    best_[static_cast<size_t>(start)] = first;
    best_stamp_[static_cast<size_t>(start)] = stamp_;
    Push(first, start);
    while (!heap_.empty()) {
        const Entry top = Pop();
        const size_t u = static_cast<size_t>(top.node);
        if (top.key < best_[u]) continue;  // a later, better entry for u came first
        // Popped keys never rise, so the end's first current entry carries its best bottleneck.
        if (top.node == end) return top.key;
        for (int64_t a = index_.first_arc[u]; a < index_.first_arc[u + 1]; ++a) {
            const Arc arc = index_.arcs[static_cast<size_t>(a)];
            const size_t w = static_cast<size_t>(arc.head);
            const double key = std::min({top.key, link_lives[arc.link], lives[arc.head]});
            if (best_stamp_[w] == stamp_ && key <= best_[w]) continue;
            best_[w] = key;
            best_stamp_[w] = stamp_;
            Push(key, arc.head);
        }
    }
    return 0.0;
}

}  // namespace velmira
