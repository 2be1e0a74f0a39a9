#include "document/background_trials.h"

namespace velmira {

BackgroundTrials::BackgroundTrials(NetworkDocument& document, uint32_t seed, TrialRange range, int32_t threads)
    : document_(document), asked_(range.count), started_(std::chrono::steady_clock::now())
{
    thread_ = std::thread([this, seed, range, threads] {
        MonteCarloControl control;
        control.threads = threads;
        control.stop = &stop_;
        control.progress = [this](int64_t done) { done_.store(done, std::memory_order_relaxed); };
        try {
            const TrialTimes& times = document_.RunMonteCarlo(seed, range, control);
            done_.store(times.range.count, std::memory_order_relaxed);
        } catch (...) {
            error_ = std::current_exception();
        }
        finished_.store(true, std::memory_order_release);
    });
}

BackgroundTrials::~BackgroundTrials()
{
    Stop();
    if (thread_.joinable()) thread_.join();
}

double BackgroundTrials::Seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

double BackgroundTrials::SecondsLeft() const
{
    const int64_t done = Done();
    if (done <= 0) return -1.0;
    return Seconds() * static_cast<double>(asked_ - done) / static_cast<double>(done);
}

const TrialTimes& BackgroundTrials::Result() const
{
    if (error_) std::rethrow_exception(error_);
    return document_.Trials();
}

}  // namespace velmira
