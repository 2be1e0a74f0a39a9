#include "graph/rare_event_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/exception.h"
#include "core/hypoexponential.h"
#include "graph/creation_turnip.h"
#include "graph/failure_order.h"
#include "graph/lifetimes.h"
#include "graph/terminal_trials.h"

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

// One chunk's work, in steps.
struct RareWork {
    int64_t trial = 0, permutation = 0, turnip = 0;
};

// What the samples of a start and an end search for: the trials' time to
// failure and the turnip's joining of the two.
class PairGoal {
public:
    PairGoal(const GraphIndex& index, int32_t start, int32_t end) : search_(index, true), start_(start), end_(end) {}
    double TimeToFailure(uint32_t seed, int64_t trial) { return search_.Run(seed, trial, start_, end_); }
    const double* Lives() const { return search_.Lives().data(); }
    int32_t TurnipStages(CreationTurnip& turnip, const std::vector<double>& rates, const double* births) const
    {
        return turnip.Stages(rates, births, start_, end_);
    }

private:
    TrialSearch search_;
    int32_t start_, end_;
};

// The same for a set of terminals on links that go both ways: the failure
// after which they are no longer all joined, the birth that brings them into
// one component.
class TerminalGoal {
public:
    TerminalGoal(const GraphIndex& index, const std::vector<int32_t>& terminals)
        : search_(index, terminals, true), terminals_(terminals)
    {
    }
    double TimeToFailure(uint32_t seed, int64_t trial) { return search_.Run(seed, trial); }
    const double* Lives() const { return search_.Lives().data(); }
    int32_t TurnipStages(CreationTurnip& turnip, const std::vector<double>& rates, const double* births) const
    {
        return turnip.Stages(rates, births, terminals_);
    }

private:
    TerminalSearch search_;
    const std::vector<int32_t>& terminals_;
};

// What one thread keeps: its lifetimes and searches, and its work in steps.
template <typename Goal>
class RareSampler {
public:
    template <typename... Where>
    RareSampler(const GraphIndex& index, const std::vector<std::vector<double>>& birth_rates, const Where&... where)
        : index_(index), birth_rates_(birth_rates), goal_(index, where...), order_(index)
    {
        if (birth_rates.empty()) return;
        turnip_.emplace(index);
        lives_.resize(index.rates.size());
    }

    void Run(uint32_t seed, int64_t trial, const std::vector<double>& times, double* permutation, double* mean_time,
             double* turnip, RareWork& work)
    {
        const int64_t elements = static_cast<int64_t>(index_.rates.size());
        // The order of failures needs every lifetime, so the search draws them all.
        const double failure = goal_.TimeToFailure(seed, trial);
        work.trial += kElementSteps * elements;
        const int32_t stages = order_.Stages(goal_.Lives(), failure);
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
            const int32_t born = goal_.TurnipStages(*turnip_, rates, lives_.data());
            turnip[i] = born < 0 ? 1.0 : sum_.Tails(turnip_->Rates(), born, 1.0).above;
            work.turnip += 2 * kElementSteps * elements + sum_.Steps();
        }
    }

private:
    const GraphIndex& index_;
    const std::vector<std::vector<double>>& birth_rates_;
    std::vector<double> lives_;  // the turnip's births
    Goal goal_;
    FailureOrder order_;
    Hypoexponential sum_;
    std::optional<CreationTurnip> turnip_;
};

// The samples of range, every thread with a Goal of its own made from index and where.
template <typename Goal, typename... Where>
RareEventSamples RunSamples(const GraphIndex& index, uint32_t seed, TrialRange range, const std::vector<double>& times,
                            const MonteCarloControl& control, const RareEventOptions& options, const Where&... where)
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
    std::vector<RareWork> work(static_cast<size_t>((range.count + chunk - 1) / chunk));
    const int64_t kept = RunChunks(range.count, chunk, control, [&]() -> ChunkWork {
        auto sampler = std::make_shared<RareSampler<Goal>>(index, birth_rates, where...);
        return [&, sampler](int64_t c, int64_t begin, int64_t stop) {
            for (int64_t i = begin; i < stop; ++i) {
                const size_t at = static_cast<size_t>(i);
                sampler->Run(seed, range.first + i, times, result.permutation.data() + at * per,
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

}  // namespace

bool TurnipApplies(const GraphIndex& index) { return !index.directed; }

RareEventSamples RunRareEvents(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                               const std::vector<double>& times, const MonteCarloControl& control,
                               const RareEventOptions& options)
{
    return RunSamples<PairGoal>(index, seed, range, times, control, options, start, end);
}

RareEventSamples RunRareEvents(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                               TrialRange range, const std::vector<double>& times, const MonteCarloControl& control,
                               const RareEventOptions& options)
{
    if (terminals.size() < 2)
        throw Exception(std::to_string(terminals.size()) +
                        (terminals.size() == 1 ? " terminal was" : " terminals were") +
                        " given to the rare-event estimators; choose at least two terminal nodes");
    if (index.directed) {
        if (terminals.size() != 2)
            throw Exception("The network has links that go one way only, and " + std::to_string(terminals.size()) +
                            " terminals were given to the rare-event estimators; with one-way links choose exactly "
                            "two terminals (a start and an end)");
        return RunRareEvents(index, terminals[0], terminals[1], seed, range, times, control, options);
    }
    return RunSamples<TerminalGoal>(index, seed, range, times, control, options, terminals);
}

}  // namespace velmira
