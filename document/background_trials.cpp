/*
 * Runs the trials and then, when they ended whole and unstopped, the rare-event estimators, on one
 * worker thread that holds the document by reference. Progress flows out through atomic counters
 * that the control callbacks update, and the stop flag flows in through each MonteCarloControl.
 * finished_ is stored with release after every result member is written, so readers check Finished
 * before Result or RareResult. Errors are kept as exception_ptrs and rethrown by those readers.
 */
#include "document/background_trials.h"

#include "core/exception.h"

namespace velmira {

BackgroundTrials::BackgroundTrials(NetworkDocument& document, uint32_t seed, TrialRange range, int32_t threads,
                                   RareEventPhase rare)
    : document_(document), asked_(range.count), started_(std::chrono::steady_clock::now())
{
    // rare is moved into the lambda, so its function and options live on the thread after the
    // constructor returns.
    thread_ = std::thread([this, seed, range, threads, rare = std::move(rare)] {
        MonteCarloControl control;
        control.threads = threads;
        control.stop = &stop_;
        control.progress = [this](int64_t done) { done_.store(done, std::memory_order_relaxed); };
        bool whole = false;
        try {
            const TrialTimes& times = document_.RunMonteCarlo(seed, range, control);
            done_.store(times.range.count, std::memory_order_relaxed);
            // whole stays false after a throw, and after a run that is not Complete or kept no
            // trial, so the rare phase follows only a run finished in full.
            whole = times.Complete() && times.range.count > 0;
        } catch (...) {
            error_ = std::current_exception();
        }
        // A stop meant the whole run: the estimators would only be stopped at once.
        if (whole && rare.times && !stop_.load()) RunRarePhase(rare, threads);
        finished_.store(true, std::memory_order_release);
    });
}

void BackgroundTrials::RunRarePhase(const RareEventPhase& rare, int32_t threads)
{
    try {
        const std::vector<double> times = rare.times(document_.Trials());
        // An empty list ends the phase before rare_started_ is set, leaving RareEventsRan false.
        if (times.empty()) return;
        MonteCarloControl control;
        control.threads = threads;
        control.stop = &stop_;
        control.progress = [this](int64_t done) { rare_done_.store(done, std::memory_order_relaxed); };
        // The start offset and the asked count are stored before rare_started_ is released, so a
        // reader that sees the rare phase through CurrentPhase's acquire also sees both of them.
        rare_started_at_.store((std::chrono::steady_clock::now() - started_).count(), std::memory_order_relaxed);
        rare_asked_.store(document_.Trials().range.count, std::memory_order_release);
        rare_started_.store(true, std::memory_order_release);
        rare_samples_ = &document_.RunRareEvents(times, control, rare.options);
        rare_done_.store(rare_samples_->range.count, std::memory_order_relaxed);
    } catch (...) {
        rare_error_ = std::current_exception();
    }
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
    const bool rare = CurrentPhase() == Phase::RareEvents;
    const int64_t done = rare ? RareDone() : Done();
    const int64_t asked = rare ? RareAsked() : Asked();
    // In the rare phase, elapsed time counts from that phase's start. For example, 30 seconds in
    // with 250 of 1000 done gives 30 * 750 / 250 = 90 seconds left.
    if (done <= 0) return -1.0;
    const std::chrono::steady_clock::duration begun(rare ? rare_started_at_.load(std::memory_order_relaxed) : 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - (started_ + begun)).count();
    return seconds * static_cast<double>(asked - done) / static_cast<double>(done);
}

const TrialTimes& BackgroundTrials::Result() const
{
    if (error_) std::rethrow_exception(error_);
    return document_.Trials();
}

const RareEventSamples& BackgroundTrials::RareResult() const
{
    if (rare_error_) std::rethrow_exception(rare_error_);
    // No samples and no error means the phase was skipped: the trials were not whole, were
    // stopped, had no times function, or gave an empty list.
    if (!rare_samples_)
        throw Exception("The rare-event estimators did not run: they follow only trials that ran whole",
                        ErrorCategory::Usage);
    return *rare_samples_;
}

}  // namespace velmira
