// A network document's exact values built on a thread of their own: the
// frontier diagram of its pair (its nodes so far readable as progress, Stop
// ending the build) and R(t) at the times asked for, with the MTTF. Until
// Finished() the document belongs to the thread: nothing else may use it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#include "document/network_document.h"

namespace velmira {

class BackgroundExact {
public:
    // Starts document.ExactAt(x) at once, within the default budget.
    BackgroundExact(const NetworkDocument& document, std::vector<double> x);
    ~BackgroundExact();  // stops the build and waits for it
    BackgroundExact(const BackgroundExact&) = delete;
    BackgroundExact& operator=(const BackgroundExact&) = delete;

    int64_t Nodes() const { return nodes_.load(std::memory_order_relaxed); }  // of the diagram so far
    void Stop() { stop_.store(true); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Once Finished: rethrows the refusal (ExactLimitError past the budget,
    // DiagramStopped when stopped), else the values.
    const NetworkExact& Result() const;

private:
    std::atomic<int64_t> nodes_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr error_;
    NetworkExact result_;
    std::thread thread_;
};

}  // namespace velmira
