/*
 * Runs up to three stages of an ExactJob in order on one thread that holds the document by
 * reference; the destructor stops that thread and joins it. A refusal of the curve, or any throw
 * outside the inner handlers, lands in error_ and skips the later stages. An availability or
 * findings refusal is kept in its own slot, so the stages after it still run. The release store of
 * finished_, read with acquire by Finished, makes every member written before it visible to a
 * reader that sees Finished true.
 */
#include "document/background_exact.h"

#include <utility>

namespace velmira {

BackgroundExact::BackgroundExact(const NetworkDocument& document, ExactJob job) : job_(std::move(job))
{
    thread_ = std::thread([this, &document] {
        // Stop and Nodes reach the build through these pointers into this object.
        FrontierBudget budget = kFrontierBudget;
        budget.stop = &stop_;
        budget.progress_nodes = &nodes_;
        try {
            if (job_.curve) result_ = document.ExactAt(job_.x, false, std::nullopt, budget);
            if (job_.availability) {
                try {
                    availability_ = document.AvailabilityAt(job_.x, budget);
                } catch (...) {
                    availability_error_ = std::current_exception();
                }
            }
            if (job_.findings) {
                try {
                    // When the curve ran first, ExactMttf reuses the MTTF that ExactAt stored.
                    const double t = job_.findings_at ? *job_.findings_at : document.ExactMttf(budget);
                    findings_ = document.FindingsAt(t, job_.cut_order, budget);
                } catch (...) {
                    findings_error_ = std::current_exception();
                }
            }
        } catch (...) {
            error_ = std::current_exception();
        }
        finished_.store(true, std::memory_order_release);
    });
}

BackgroundExact::~BackgroundExact()
{
    Stop();
    if (thread_.joinable()) thread_.join();
}

const NetworkExact& BackgroundExact::Result() const
{
    if (error_) std::rethrow_exception(error_);
    return result_;
}

const NetworkAvailability& BackgroundExact::Availability() const
{
    if (error_) std::rethrow_exception(error_);
    if (availability_error_) std::rethrow_exception(availability_error_);
    return availability_;
}

const NetworkFindings& BackgroundExact::Findings() const
{
    if (error_) std::rethrow_exception(error_);
    if (findings_error_) std::rethrow_exception(findings_error_);
    return findings_;
}

}  // namespace velmira
