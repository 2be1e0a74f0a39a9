#include "graph/failure_order.h"

#include <algorithm>
#include <limits>

namespace velmira {

FailureOrder::FailureOrder(const GraphIndex& index) : FailureOrder(index.rates) {}

FailureOrder::FailureOrder(const std::vector<double>& rates) : rates_(rates)
{
    failed_.reserve(rates_.size());
    stages_.resize(rates_.size());
}

// The stage rates are summed upward from the elements still working at the
// failure, never by taking each failed element's rate off the total, so that
// the last and smallest keep their digits on networks of thousands of elements.
int32_t FailureOrder::Stages(const double* lives, double time_to_failure)
{
    failed_.clear();
    double working = 0.0;
    const int32_t elements = static_cast<int32_t>(rates_.size());
    for (int32_t e = 0; e < elements; ++e) {
        if (rates_[size_t(e)] == 0.0 || rates_[size_t(e)] == std::numeric_limits<double>::infinity()) continue;
        if (lives[e] <= time_to_failure)
            failed_.push_back(e);
        else
            working += rates_[size_t(e)];
    }
    std::sort(failed_.begin(), failed_.end(), [lives](int32_t a, int32_t b) { return lives[a] < lives[b]; });
    const int32_t count = static_cast<int32_t>(failed_.size());
    for (int32_t k = count; k-- > 0;) {
        working += rates_[size_t(failed_[size_t(k)])];
        stages_[size_t(k)] = working;
    }
    return count;
}

double FailureOrder::MeanTime(int32_t stages) const
{
    double mean = 0.0;
    for (int32_t k = stages; k-- > 0;) mean += 1.0 / stages_[size_t(k)];
    return mean;
}

}  // namespace velmira
