// A network document's trials on a thread of their own, so that a window
// keeps answering while they run: the trials done and the stop are values the
// front end reads and sets, the result is taken once the thread has ended.
// Until Finished() the document belongs to the thread: nothing else may use it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <thread>

#include "document/network_document.h"

namespace velmira {

class BackgroundTrials {
public:
    // Starts document.RunMonteCarlo(seed, range, threads) at once.
    BackgroundTrials(NetworkDocument& document, uint32_t seed, TrialRange range, int32_t threads);
    ~BackgroundTrials();  // stops the trials and waits for them
    BackgroundTrials(const BackgroundTrials&) = delete;
    BackgroundTrials& operator=(const BackgroundTrials&) = delete;

    int64_t Done() const { return done_.load(std::memory_order_relaxed); }
    int64_t Asked() const { return asked_; }
    double Seconds() const;  // since the start
    // The time still to go at the pace so far, or a negative number while there is no pace yet.
    double SecondsLeft() const;
    void Stop() { stop_.store(true); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Once Finished: rethrows what stopped the run (a refusal of the pair,
    // say), else returns the trials done, an unbroken prefix when stopped.
    const TrialTimes& Result() const;

private:
    NetworkDocument& document_;
    const int64_t asked_;
    const std::chrono::steady_clock::time_point started_;
    std::atomic<int64_t> done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace velmira
