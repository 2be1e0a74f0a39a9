#include "graph/rare_event_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/hypoexponential.h"
#include "graph/creation_turnip.h"
#include "graph/failure_order.h"
#include "graph/lifetimes.h"

namespace velmira {

namespace {

// The turnip's births at the i-th time come from stream kTurnipStream + i.
constexpr uint32_t kTurnipStream = 0x54520000;

// Work is counted in steps of the stage sums: an element's draw, its place in
// the order and its union cost about 8 of them (measured on the 6 x 6 grid,
// 17 ns against 2.3 ns a step).
constexpr int64_t kElementSteps = 8;

// Samples go out in small chunks: a turnip's sample on a large network costs
// milliseconds (its stage sums grow with the total birth rate), and a stop
// must still be seen within a fraction of a second.
int64_t ChunkOf(const GraphIndex& index, size_t times)
{
    const int64_t elements = int64_t{index.node_count} + index.link_count;
    const int64_t per_sample = std::max<int64_t>(elements, 1) * int64_t(1 + times);
    return std::clamp<int64_t>((int64_t{1} << 16) / per_sample, 1, 256);
}

// What one thread keeps: its lifetimes and searches, and its work in steps.
class RareSampler {
public:
    RareSampler(const GraphIndex& index, const std::vector<std::vector<double>>& birth_rates)
        : index_(index), birth_rates_(birth_rates), search_(index, true), order_(index)
    {
        if (birth_rates.empty()) return;
        turnip_.emplace(index);
        lives_.resize(index.rates.size());
    }
    struct Work {
        int64_t trial = 0, permutation = 0, turnip = 0;
    };

    void Run(uint32_t seed, int64_t trial, int32_t start, int32_t end, const std::vector<double>& times,
             double* permutation, double* mean_time, double* turnip, Work& work)
    {
        const int64_t elements = static_cast<int64_t>(index_.rates.size());
        // The order of failures needs every lifetime, so the search draws them all.
        const double failure = search_.Run(seed, trial, start, end);
        work.trial += kElementSteps * elements;
        const int32_t stages = order_.Stages(search_.Lives().data(), failure);
        work.permutation += kElementSteps * (elements + stages);
        *mean_time = order_.MeanTime(stages);
        for (size_t i = 0; i < times.size(); ++i) {
            permutation[i] = sum_.Tails(order_.Rates(), stages, times[i]).below;
            work.permutation += sum_.Steps();
        }
        if (!turnip_) return;
        for (size_t i = 0; i < times.size(); ++i) {
            const std::vector<double>& rates = birth_rates_[i];
            DrawLifetimes(seed, kTurnipStream + static_cast<uint32_t>(i), trial, rates.data(), elements,
                          lives_.data());
            const int32_t born = turnip_->Stages(rates, lives_.data(), start, end);
            turnip[i] = born < 0 ? 1.0 : sum_.Tails(turnip_->Rates(), born, 1.0).above;
            work.turnip += 2 * kElementSteps * elements + sum_.Steps();
        }
    }

private:
    const GraphIndex& index_;
    const std::vector<std::vector<double>>& birth_rates_;
    std::vector<double> lives_;  // the turnip's births
    TrialSearch search_;
    FailureOrder order_;
    Hypoexponential sum_;
    std::optional<CreationTurnip> turnip_;
};

}  // namespace

bool TurnipApplies(const GraphIndex& index) { return !index.directed; }

RareEventSamples RunRareEvents(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                               const std::vector<double>& times, const MonteCarloControl& control,
                               const RareEventOptions& options)
{
    RareEventSamples result;
    result.range = range;
    result.asked = range.count;
    result.times = times;
    const size_t per = times.size();
    const size_t count = static_cast<size_t>(range.count);
    result.permutation.assign(count * per, 0.0);
    result.mean_time.assign(count, 0.0);
    std::vector<std::vector<double>> birth_rates;
    if (options.turnip && TurnipApplies(index)) {
        birth_rates.resize(per);
        for (size_t i = 0; i < per; ++i) CreationTurnip::BirthRates(index, times[i], birth_rates[i]);
        result.turnip.assign(count * per, 0.0);
    }
    const int64_t chunk = ChunkOf(index, per);
    std::vector<RareSampler::Work> work(static_cast<size_t>((range.count + chunk - 1) / chunk));
    const int64_t kept = RunChunks(range.count, chunk, control, [&]() -> ChunkWork {
        auto sampler = std::make_shared<RareSampler>(index, birth_rates);
        return [&, sampler](int64_t c, int64_t begin, int64_t stop) {
            for (int64_t i = begin; i < stop; ++i) {
                const size_t at = static_cast<size_t>(i);
                sampler->Run(seed, range.first + i, start, end, times, result.permutation.data() + at * per,
                             result.mean_time.data() + at,
                             result.turnip.empty() ? nullptr : result.turnip.data() + at * per, work[size_t(c)]);
            }
        };
    });
    // The work of the chunks kept, those before the first left undone.
    for (int64_t c = 0; c * chunk < kept; ++c) {
        result.trial_work += work[size_t(c)].trial;
        result.permutation_work += work[size_t(c)].permutation;
        result.turnip_work += work[size_t(c)].turnip;
    }
    result.range.count = kept;
    result.permutation.resize(static_cast<size_t>(kept) * per);
    result.mean_time.resize(static_cast<size_t>(kept));
    if (!result.turnip.empty()) result.turnip.resize(static_cast<size_t>(kept) * per);
    return result;
}

}  // namespace velmira
