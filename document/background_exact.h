// A network document's exact values built on a thread of their own: the
// frontier diagram of its pair (its nodes so far readable as progress, Stop
// ending the build and the integrals), R(t) at the times asked for with the
// MTTF, and what the importance analysis finds at a mission time. Until
// Finished() the document belongs to the thread: nothing else may use it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "document/network_document.h"

namespace velmira {

// What to work out, in this order: the curve at x with the MTTF (when
// curve), the availability with the elements' repairs at x (when
// availability), then the findings (when findings) at findings_at, or at the exact
// MTTF where none is given, with the cut sets up to cut_order.
struct ExactJob {
    bool curve = true;
    std::vector<double> x;
    bool availability = false;
    bool findings = false;
    std::optional<double> findings_at;
    int32_t cut_order = 3;
};

class BackgroundExact {
public:
    // Starts the job at once, within the default budget.
    BackgroundExact(const NetworkDocument& document, ExactJob job);
    ~BackgroundExact();  // stops the work and waits for it
    BackgroundExact(const BackgroundExact&) = delete;
    BackgroundExact& operator=(const BackgroundExact&) = delete;

    const ExactJob& Job() const { return job_; }
    int64_t Nodes() const { return nodes_.load(std::memory_order_relaxed); }  // of the diagram so far
    void Stop() { stop_.store(true); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Once Finished: rethrows the refusal (ExactLimitError past the budget,
    // DiagramStopped when stopped), else the values. The findings' own
    // refusal leaves the curve as it was worked out.
    const NetworkExact& Result() const;
    const NetworkFindings& Findings() const;
    // Once Finished, with the job's availability: rethrows its refusal, else
    // the values. Its refusal leaves the curve as it was worked out.
    const NetworkAvailability& Availability() const;

private:
    ExactJob job_;
    std::atomic<int64_t> nodes_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr error_, findings_error_, availability_error_;
    NetworkExact result_;
    NetworkAvailability availability_{};
    NetworkFindings findings_;
    std::thread thread_;
};

}  // namespace velmira
