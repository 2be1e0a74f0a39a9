/*
 * Redraws a stage's progress line from a thread that wakes every tick to show the engine's
 * published count, until the destructor sets ended_ and joins it; disabled, no thread starts.
 */
#include "cli/stage_progress.h"

#include <chrono>
#include <iostream>
#include <utility>

namespace velmira {

namespace {

// As often as the bar may be redrawn.
constexpr auto kTick = std::chrono::milliseconds(100);

}  // namespace

StageProgress::StageProgress(OpenStage stage, bool enabled) : bar_(std::cerr, std::move(stage), enabled)
{
    if (enabled) thread_ = std::thread([this] { Redraw(); });
}

StageProgress::~StageProgress()
{
    // ended_ is set under the mutex so the waiting predicate cannot miss it between checks.
    if (thread_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    bar_.Finish();
}

void StageProgress::Redraw()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kTick, [this] { return ended_; })) bar_.Update(count_.load(std::memory_order_relaxed));
}

}  // namespace velmira
