// The progress line of a stage whose engine calls no one back (the exact
// diagram's build, the forward sweep, the integrals and passes over a
// diagram): a thread of its own redraws it (cli/progress_bar.h) from the
// count the engine publishes, and the line is wiped when the stage ends.
// Disabled (no terminal, or --quiet) it starts no thread and draws nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "cli/progress_bar.h"

namespace velmira {

class StageProgress {
public:
    StageProgress(OpenStage stage, bool enabled);
    ~StageProgress();  // stops the thread and wipes the line
    StageProgress(const StageProgress&) = delete;
    StageProgress& operator=(const StageProgress&) = delete;

    // Where the engine publishes what it has counted (FrontierBudget::progress_nodes).
    std::atomic<int64_t>* Count() { return &count_; }

private:
    void Redraw();

    ProgressBar bar_;
    std::atomic<int64_t> count_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    std::thread thread_;
};

}  // namespace velmira
