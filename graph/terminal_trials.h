// The Monte Carlo trials of K-terminal reliability: the system works while
// every terminal is joined to every other by working nodes and links. Each
// trial draws the very lifetimes RunTrials draws for it, so with two terminals
// the times are RunTrials' bit for bit, and as there they are the same for any
// number of threads, a stopped run keeping an unbroken prefix.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/general_network.h"
#include "graph/graph_index.h"
#include "graph/lifetime_words.h"
#include "graph/worth_buckets.h"

namespace velmira {

// Refuses, with an Exception naming the values, terminals that give no finite
// time to failure or no meaning: fewer than two, a node index out of range, a
// node given twice, a terminal not joined to the first in the intact network,
// all terminals joined by elements that never fail, and more than two where
// links go one way only.
void CheckTerminals(const GeneralNetwork& network, const GraphIndex& index, const std::vector<int32_t>& terminals);

// Per trial of range, the time at which the terminals are first split. More
// than two terminals need undirected links (an Exception otherwise); two on a
// network with directed links run as RunTrials does. Every thread has scratch
// of about 16 bytes per node and 60 per link, sized before the first trial.
TrialTimes RunTerminalTrials(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                             TrialRange range, const MonteCarloControl& control = {});

// One thread's trials on an undirected network: links join their ends' sets in
// order of falling worth (the shortest lifetime of the link and its two ends)
// until the terminals share one set; the worth of the link that did it is the
// time. Where the rates are few a trial works from the elements' words and
// takes the logarithm of only the links it may need, and of their ends. No
// trial allocates.
class TerminalSearch {
public:
    // index must have no directed links; terminals distinct nodes, at least
    // two. With all_lives every Run draws every element's lifetime and leaves
    // them in Lives(); without, Lives() may stay empty.
    TerminalSearch(const GraphIndex& index, const std::vector<int32_t>& terminals, bool all_lives = false);

    double Run(uint32_t seed, int64_t trial);      // draws the trial's lifetimes or words, then the time
    double TimeToFailure(const double* lives);     // 0 when the terminals are never all joined
    // Every element's lifetime from the last Run, where it drew them whole (always with all_lives).
    const std::vector<double>& Lives() const { return lives_; }

private:
    int32_t Find(int32_t v);
    // The roots a and c, which differ, as one set; returns its root.
    int32_t Unite(int32_t a, int32_t c);
    // Joins the sets of a and b, not yet counting the terminals (the links
    // above the bound, which cannot complete the join).
    void Merge(int32_t a, int32_t b);
    // Counts the terminals of the sets Merge made; every node was a set of its own before.
    void CountTerminals();
    // Joins the sets of a and b; true once all terminals share one.
    bool Join(int32_t a, int32_t b);
    // The same time, bit for bit, from the elements' words.
    double TimeToFailure(const uint32_t* words);
    // The bound below which the time lies, with levels_ left at it.
    double WordBound(const uint32_t* words);
    // Whether a link at v and its other end both live above levels_' level.
    bool HasLinkAbove(const uint32_t* words, int32_t v) const;
    // Moves the links of below_'s first remaining that are worth more than
    // low to placed_, with their worths, and returns how many; the rest stay
    // at the front of below_, their number in remaining.
    int32_t TakeStage(const uint32_t* words, double low, int32_t& remaining);

    const GraphIndex& index_;
    std::vector<int32_t> terminals_;
    std::vector<int32_t> from_;  // per link, its ends
    std::vector<int32_t> to_;
    std::vector<double> lives_;     // per element, unless words_ is used
    std::vector<uint32_t> words_;   // per element, where the trials take the words
    LifetimeWords levels_;
    std::vector<int32_t> above_;    // the links above the bound, from the words
    std::vector<int32_t> below_;    // the others
    std::vector<WorthLink> placed_;  // the links at or below the bound
    WorthBuckets stage_;             // the links of the stage at hand
    std::vector<int32_t> parent_;   // per node; a root holds minus the size of its set
    std::vector<int32_t> holds_;    // per root, how many terminals its set holds
    int32_t terminal_sets_ = 0;     // the sets that hold a terminal
};

}  // namespace velmira
