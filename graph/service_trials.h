// The Monte Carlo trials of the service a source gives its consumers: per
// trial, the time at which each consumer is first cut off from the source,
// from the very lifetimes RunTrials draws, so that a consumer's times are
// RunTrials(source, consumer)'s bit for bit; counted at mission times, the
// same for any number of threads, a stopped run keeping an unbroken prefix.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/general_network.h"
#include "graph/graph_index.h"
#include "graph/worth_buckets.h"

namespace velmira {

// Refuses, with an Exception naming the values: a source or a consumer not a
// node, no consumers, a consumer given twice or equal to the source, links
// that go one way only, and a consumer cut off from the source in the intact
// network. A consumer joined by elements that never fail is no fault: it
// stays joined at every time.
void CheckService(const GeneralNetwork& network, const GraphIndex& index, int32_t source,
                  const std::vector<int32_t>& consumers);

// Every node but source that the intact network joins to it, in index order:
// the consumers where none are named.
std::vector<int32_t> NodesServedBy(const GraphIndex& index, int32_t source);

// One thread's trials: links join their ends' sets in order of falling worth
// (the shortest lifetime of the link and its two ends); when a set joins the
// source's, each consumer in it is stamped with that worth, the time it is
// cut off. The sets keep their members as lists, concatenated on a join, so
// each node is stamped once. Scratch is sized by the constructor: a trial
// allocates nothing.
class ServiceSearch {
public:
    // index must have no directed links; consumers distinct nodes other than source.
    ServiceSearch(const GraphIndex& index, int32_t source, const std::vector<int32_t>& consumers);

    // Draws the trial's lifetimes, then CutOffTimes.
    const std::vector<double>& Run(uint32_t seed, int64_t trial);
    // Per consumer, in the order given, the time it is cut off (+infinity
    // joined by elements that never fail); valid until the next call.
    const std::vector<double>& CutOffTimes(const double* lives);

private:
    int32_t Find(int32_t v);
    void Join(int32_t a, int32_t b, double worth);
    void Stamp(int32_t root, double worth);  // every consumer of root's set
    double Bound(const double* lives) const;

    const GraphIndex& index_;
    int32_t source_;
    std::vector<int32_t> slot_;  // per node, its place among the consumers, or -1
    std::vector<int32_t> from_;  // per link, its ends
    std::vector<int32_t> to_;
    std::vector<double> lives_;   // per element
    std::vector<WorthLink> placed_;  // the links at or below the bound
    WorthBuckets stage_;             // the links of the stage at hand
    std::vector<int32_t> parent_;  // per node; a root holds minus the size of its set
    std::vector<int32_t> first_;   // per root, the first and last member of its set
    std::vector<int32_t> last_;
    std::vector<int32_t> next_;  // per node, the next member of its set, or -1
    std::vector<double> times_;  // per consumer
    int32_t unstamped_ = 0;
};

// What a run of service trials counts, exactly in integers, so that the sums
// are the same however the trials were spread over threads. The sums of
// squares hold while consumers^2 x trials stays below 9.2E18 (1E4 consumers,
// 9E10 trials).
struct ServiceCounts {
    TrialRange range;         // range.count: the trials done (all asked for unless stopped)
    int64_t asked = 0;        // the trials asked for
    int64_t consumers = 0;
    std::vector<double> times;       // the mission times, as given
    std::vector<int64_t> joined;     // [consumer * times.size() + i]: the trials with it joined at times[i]
    std::vector<int64_t> count_sum;  // per time: the consumers joined, summed over the trials
    std::vector<int64_t> count_squares;  // per time: their squares, summed
    bool Complete() const { return range.count == asked; }
    int64_t Joined(size_t consumer, size_t time) const { return joined[consumer * times.size() + time]; }
};

// The trials of range with seed, counted at times (each 0 or more and
// finite): a consumer is joined at t when its time exceeds t, as the
// two-terminal trials' survival counts it. Throws Exception for the nodes as
// CheckService does (all but the intact network's paths), and for a time out
// of range. Every
// thread holds its counts, 8 bytes per consumer and time, and scratch of
// about 36 bytes per node and 52 per link.
ServiceCounts RunServiceTrials(const GraphIndex& index, int32_t source, const std::vector<int32_t>& consumers,
                               const std::vector<double>& times, uint32_t seed, TrialRange range,
                               const MonteCarloControl& control = {});

}  // namespace velmira
