// A network document's trials, then the rare-event estimators of U(t), on a
// thread of their own so that a window keeps answering: the front end reads
// the work done and sets the stop, and takes the results once the thread has
// ended. Until Finished() the document belongs to the thread: nothing else may use it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "document/network_document.h"

namespace velmira {

// What follows the trials when they ran whole: the mission times, worked out
// on the worker from the trials (an empty list, or no function, skips the
// phase), and how the estimators run.
struct RareEventPhase {
    std::function<std::vector<double>(const TrialTimes&)> times;
    RareEventOptions options;
};

class BackgroundTrials {
public:
    enum class Phase { Trials, RareEvents };

    // Starts document.RunMonteCarlo(seed, range, threads) at once, then
    // document.RunRareEvents at rare's times unless the trials were stopped.
    BackgroundTrials(NetworkDocument& document, uint32_t seed, TrialRange range, int32_t threads,
                     RareEventPhase rare = {});
    ~BackgroundTrials();  // stops the work and waits for it
    BackgroundTrials(const BackgroundTrials&) = delete;
    BackgroundTrials& operator=(const BackgroundTrials&) = delete;

    Phase CurrentPhase() const
    {
        return rare_started_.load(std::memory_order_acquire) ? Phase::RareEvents : Phase::Trials;
    }
    int64_t Done() const { return done_.load(std::memory_order_relaxed); }
    int64_t Asked() const { return asked_; }
    // The rare-event samples done and asked for (the trials kept); 0 before their phase.
    int64_t RareDone() const { return rare_done_.load(std::memory_order_relaxed); }
    int64_t RareAsked() const { return rare_asked_.load(std::memory_order_acquire); }
    double Seconds() const;  // since the start
    // The time the phase running still needs at its pace so far, or a
    // negative number while there is no pace yet.
    double SecondsLeft() const;
    void Stop() { stop_.store(true); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Once Finished: rethrows what stopped the run (a refusal of the pair,
    // say), else returns the trials done, an unbroken prefix when stopped.
    const TrialTimes& Result() const;
    // Once Finished: whether the rare-event phase was tried; if so, RareResult
    // rethrows what ended it or returns the document's samples, an unbroken
    // prefix when stopped. Throws Exception where the phase never began.
    bool RareEventsRan() const { return rare_samples_ != nullptr || rare_error_ != nullptr; }
    const RareEventSamples& RareResult() const;

private:
    void RunRarePhase(const RareEventPhase& rare, int32_t threads);

    NetworkDocument& document_;
    const int64_t asked_;
    const std::chrono::steady_clock::time_point started_;
    std::atomic<int64_t> done_{0};
    std::atomic<bool> rare_started_{false};
    std::atomic<int64_t> rare_started_at_{0};  // steady-clock ticks since started_
    std::atomic<int64_t> rare_asked_{0};
    std::atomic<int64_t> rare_done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr error_;
    std::exception_ptr rare_error_;
    const RareEventSamples* rare_samples_ = nullptr;  // the document's, once they are done
    std::thread thread_;
};

}  // namespace velmira
