// The Monte Carlo analysis of a general network: trials of the bottleneck
// search (BottleneckUnion, or MaximinSearch where links go one way) on
// every core (OpenMP), each trial's lifetimes from its own counter-based
// stream, so the times of trials first .. first + count - 1 are the same bit
// for bit whatever the number of threads, and whether the trials ran in one
// run or in parts. A run can be stopped from outside; it then keeps the trials
// of an unbroken prefix and says it is partial.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/general_network.h"
#include "graph/graph_index.h"

namespace velmira {

struct TrialRange {
    int64_t first = 0;  // the first trial's number in the whole run
    int64_t count = 0;
};

// Part part (1-based) of parts of a run of trials: whole blocks of trials,
// the first trials - trials / parts * parts parts one trial longer. Throws
// Exception unless 1 <= part <= parts <= trials.
TrialRange PartOf(int64_t trials, int64_t part, int64_t parts);

struct MonteCarloControl {
    int32_t threads = 0;                       // 0: as many as the machine has
    const std::atomic<bool>* stop = nullptr;   // when set, the run ends early with the trials finished so far
    // Called now and then from one thread with the trials finished so far.
    std::function<void(int64_t done)> progress;
};

struct TrialTimes {
    TrialRange range;           // range.count: the trials done (all asked for unless stopped)
    int64_t asked = 0;          // the trials asked for
    std::vector<double> times;  // range.count times to failure, in trial order
    bool Complete() const { return range.count == asked; }
};

// Checks that start and end differ and are joined in the intact network by
// elements of which at least one fails: otherwise the time to failure is 0 or
// infinite, and the run is refused with an Exception naming the nodes.
void CheckRunnable(const GeneralNetwork& network, const GraphIndex& index, int32_t start, int32_t end);

// Runs the trials of range between start and end with seed. The times take
// 8 bytes a trial; every thread has scratch of its own of about 12 bytes per
// node and 64 per link, sized before the first trial.
TrialTimes RunTrials(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                     const MonteCarloControl& control = {});

// The number of threads a run with this setting uses.
int32_t ThreadCount(int32_t threads);

// What a thread does with one chunk of a run: the items [begin, stop) of chunk number chunk.
using ChunkWork = std::function<void(int64_t chunk, int64_t begin, int64_t stop)>;

// Runs the items [0, count) in chunks of chunk items on control's threads,
// every thread with the work make_work gives it (its own scratch), the
// chunks handed out as threads come free. When control.stop is set, chunks
// not yet begun are left undone; returns how many items the chunks before
// the first undone one hold (count when none was left).
int64_t RunChunks(int64_t count, int64_t chunk, const MonteCarloControl& control,
                  const std::function<ChunkWork()>& make_work);

// One thread's run of trials: the time to failure of the trial of this number
// in the whole run.
using TrialFunction = std::function<double(int64_t trial)>;

// The trials of a chunk on a network of index's size: about two million
// element draws, so that a stop is seen soon and a chunk outweighs its scheduling.
int64_t TrialChunkSize(const GraphIndex& index);

// The times of range's trials in chunks of chunk trials (RunChunks), every
// thread with the function make_trial gives it; a stopped run keeps the
// trials of an unbroken prefix and says it is partial.
TrialTimes RunTrialFunctions(TrialRange range, int64_t chunk, const MonteCarloControl& control,
                             const std::function<TrialFunction()>& make_trial);

// One thread's trials: the lifetimes and the search, the union-find where
// every link goes both ways, the bottleneck search where some do not. Its
// scratch is sized by the constructor.
class TrialSearch {
public:
    // With all_lives every trial draws every element's lifetime and leaves
    // them in Lives(); without, only those the search needs may be drawn.
    explicit TrialSearch(const GraphIndex& index, bool all_lives = false);
    ~TrialSearch();
    TrialSearch(const TrialSearch&) = delete;
    TrialSearch& operator=(const TrialSearch&) = delete;

    double Run(uint32_t seed, int64_t trial, int32_t start, int32_t end);  // the trial's time to failure
    const std::vector<double>& Lives() const { return lives_; }

private:
    struct Searches;
    const GraphIndex& index_;
    std::vector<double> lives_;
    std::vector<uint32_t> words_;  // the elements' words, where the union-find takes them (and lives_ stays empty)
    std::unique_ptr<Searches> searches_;
};

}  // namespace velmira
