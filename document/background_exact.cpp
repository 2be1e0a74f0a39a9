#include "document/background_exact.h"

#include <utility>

namespace velmira {

BackgroundExact::BackgroundExact(const NetworkDocument& document, std::vector<double> x)
{
    thread_ = std::thread([this, &document, x = std::move(x)] {
        FrontierBudget budget = kFrontierBudget;
        budget.stop = &stop_;
        budget.progress_nodes = &nodes_;
        try {
            result_ = document.ExactAt(x, false, std::nullopt, budget);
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

}  // namespace velmira
