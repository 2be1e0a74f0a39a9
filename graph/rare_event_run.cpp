#include "graph/rare_event_run.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/compound_survival.h"
#include "core/exception.h"
#include "core/hypoexponential.h"
#include "graph/bottleneck_union.h"
#include "graph/creation_turnip.h"
#include "graph/failure_order.h"
#include "graph/lifetimes.h"
#include "graph/maximin.h"
#include "graph/terminal_trials.h"

namespace velmira {

namespace {

// The turnip's births at the i-th time come from stream kTurnipStream + i,
// the deaths on merged parallel links from kDeathStream + i.
constexpr uint32_t kTurnipStream = 0x54520000;
constexpr uint32_t kDeathStream = 0x44540000;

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
// failure (every lifetime drawn), the time at which given lifetimes part the
// two, and the turnip's joining of the two.
class PairGoal {
public:
    PairGoal(const GraphIndex& index, int32_t start, int32_t end) : index_(index), start_(start), end_(end) {}
    double TrialTime(uint32_t seed, int64_t trial)
    {
        if (!trial_) trial_.emplace(index_, true);
        return trial_->Run(seed, trial, start_, end_);
    }
    const double* Lives() const { return trial_->Lives().data(); }
    double TimeToFailure(const double* lives)
    {
        if (index_.directed) {
            if (!maximin_) maximin_.emplace(index_);
            return maximin_->TimeToFailure(lives, start_, end_);
        }
        if (!union_) union_.emplace(index_);
        return union_->TimeToFailure(lives, start_, end_);
    }
    int32_t TurnipStages(CreationTurnip& turnip, const std::vector<double>& rates, const double* births) const
    {
        return turnip.Stages(rates, births, start_, end_);
    }

private:
    const GraphIndex& index_;
    int32_t start_, end_;
    std::optional<TrialSearch> trial_;
    std::optional<BottleneckUnion> union_;
    std::optional<MaximinSearch> maximin_;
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
    double TrialTime(uint32_t seed, int64_t trial) { return search_.Run(seed, trial); }
    const double* Lives() const { return search_.Lives().data(); }
    double TimeToFailure(const double* lives) { return search_.TimeToFailure(lives); }
    int32_t TurnipStages(CreationTurnip& turnip, const std::vector<double>& rates, const double* births) const
    {
        return turnip.Stages(rates, births, terminals_);
    }

private:
    TerminalSearch search_;
    const std::vector<int32_t>& terminals_;
};

// What every sampler is given beside the network it runs on: whether the
// permutation estimate runs, the turnip's birth rates per mission time (none
// without it) and, on merged parallel links, the permutation estimate's death
// rates per mission time.
struct SampleRates {
    std::vector<std::vector<double>> births;
    std::vector<std::vector<double>> deaths;
    bool permutation = true;
};

// The turnip's sample at each time, from births drawn at rates's.
template <typename Goal>
void TurnipSamples(const GraphIndex& index, const SampleRates& rates, Goal& goal, CreationTurnip& turnip,
                   Hypoexponential& sum, std::vector<double>& births, uint32_t seed, int64_t trial, double* out,
                   RareWork& work)
{
    const int64_t elements = static_cast<int64_t>(index.rates.size());
    for (size_t i = 0; i < rates.births.size(); ++i) {
        const std::vector<double>& at = rates.births[i];
        DrawLifetimes(seed, kTurnipStream + static_cast<uint32_t>(i), trial, at.data(), elements, births.data());
        const int32_t born = goal.TurnipStages(turnip, at, births.data());
        out[i] = born < 0 ? 1.0 : sum.Tails(turnip.Rates(), born, 1.0).above;
        work.turnip += 2 * kElementSteps * elements + sum.Steps();
    }
}

// What one thread keeps on the network as it is: its lifetimes and searches,
// and its work in steps. The permutation estimate takes each trial's own
// order, which gives P(T <= t | order) at every time.
template <typename Goal>
class RareSampler {
public:
    template <typename... Where>
    RareSampler(const GraphIndex& index, const SampleRates& rates, const Where&... where)
        : index_(index), rates_(rates), goal_(index, where...), order_(index)
    {
        if (rates.births.empty()) return;
        turnip_.emplace(index);
        lives_.resize(index.rates.size());
    }

    void Run(uint32_t seed, int64_t trial, const std::vector<double>& times, double* permutation, double* mean_time,
             double* turnip, RareWork& work)
    {
        const int64_t elements = static_cast<int64_t>(index_.rates.size());
        work.trial += kElementSteps * elements;
        if (rates_.permutation) {
            // The order of failures needs every lifetime, so the search draws them all.
            const double failure = goal_.TrialTime(seed, trial);
            const int32_t stages = order_.Stages(goal_.Lives(), failure);
            work.permutation += kElementSteps * (elements + stages);
            *mean_time = order_.MeanTime(stages);
            for (size_t i = 0; i < times.size(); ++i) {
                permutation[i] = sum_.Tails(order_.Rates(), stages, times[i]).below;
                work.permutation += sum_.Steps();
            }
        }
        if (turnip_) TurnipSamples(index_, rates_, goal_, *turnip_, sum_, lives_, seed, trial, turnip, work);
    }

private:
    const GraphIndex& index_;
    const SampleRates& rates_;
    std::vector<double> lives_;  // the turnip's births
    Goal goal_;
    FailureOrder order_;
    Hypoexponential sum_;
    std::optional<CreationTurnip> turnip_;
};

// The same on merged parallel links, each mission time apart: the
// permutation estimate from deaths drawn at that time's rates (each element
// dead by time 1 exactly when it has failed by t), so that its stages are the
// merged elements', the turnip from births as ever.
template <typename Goal>
class MergedSampler {
public:
    template <typename... Where>
    MergedSampler(const GraphIndex& index, const SampleRates& rates, const Where&... where)
        : index_(index), rates_(rates), goal_(index, where...), lives_(index.rates.size())
    {
        for (const std::vector<double>& at : rates.deaths) orders_.emplace_back(at);
        if (!rates.births.empty()) turnip_.emplace(index);
    }

    void Run(uint32_t seed, int64_t trial, const std::vector<double>& times, double* permutation, double*,
             double* turnip, RareWork& work)
    {
        const int64_t elements = static_cast<int64_t>(index_.rates.size());
        for (size_t i = 0; i < rates_.deaths.size() && i < times.size(); ++i) {
            DrawLifetimes(seed, kDeathStream + static_cast<uint32_t>(i), trial, rates_.deaths[i].data(), elements,
                          lives_.data());
            const double failure = goal_.TimeToFailure(lives_.data());
            work.permutation += 2 * kElementSteps * elements;
            // An infinite time: whatever would have to fail works for certain at t.
            if (!(failure < std::numeric_limits<double>::infinity())) {
                permutation[i] = 0.0;
                continue;
            }
            const int32_t stages = orders_[i].Stages(lives_.data(), failure);
            permutation[i] = sum_.Tails(orders_[i].Rates(), stages, 1.0).below;
            work.permutation += kElementSteps * stages + sum_.Steps();
        }
        if (turnip_) TurnipSamples(index_, rates_, goal_, *turnip_, sum_, lives_, seed, trial, turnip, work);
    }

private:
    const GraphIndex& index_;
    const SampleRates& rates_;
    Goal goal_;
    std::vector<double> lives_;  // the deaths, then the births
    std::deque<FailureOrder> orders_;  // per mission time, on its death rates
    Hypoexponential sum_;
    std::optional<CreationTurnip> turnip_;
};

// The rates of a merged network's elements at t, from those of the original
// network's elements (as a trial numbers them): its nodes' own, and per set
// of parallel links its links' survival in parallel.
class MergedRates {
public:
    MergedRates(const ParallelLinks& merged, const GraphIndex& original)
        : merged_(merged), rates_(original.rates), nodes_(merged.network.nodes.size()),
          original_nodes_(size_t(original.node_count))
    {
    }

    // Dead by time 1 exactly when failed at t: -ln of the survival at t,
    // rate t itself for one exponential; 0 for what works for certain.
    void Deaths(double t, std::vector<double>& out) const
    {
        out.resize(nodes_ + merged_.network.links.size());
        for (size_t v = 0; v < nodes_; ++v) out[v] = NodeRate(v) * t;
        for (size_t m = 0; m < merged_.network.links.size(); ++m) {
            if (merged_.first[m + 1] - merged_.first[m] == 1) {
                out[nodes_ + m] = PartRate(merged_.first[m]) * t;
                continue;
            }
            const SurvivalPair p = SetAt(m, t);
            out[nodes_ + m] = p.works < 0.5 ? -std::log(p.works) : -std::log1p(-p.fails);
        }
    }
    // Born by time 1 exactly when working at t, as CreationTurnip::BirthRates
    // has it for one element; a set's the sum of its links'.
    void Births(double t, std::vector<double>& out) const
    {
        const auto birth = [t](double rate) {
            return rate == 0.0 ? std::numeric_limits<double>::infinity() : -std::log(-std::expm1(-rate * t));
        };
        out.resize(nodes_ + merged_.network.links.size());
        for (size_t v = 0; v < nodes_; ++v) out[v] = birth(NodeRate(v));
        for (size_t m = 0; m < merged_.network.links.size(); ++m) {
            double sum = 0.0;
            for (int32_t k = merged_.first[m]; k < merged_.first[m + 1]; ++k) sum += birth(PartRate(k));
            out[nodes_ + m] = sum;
        }
    }

private:
    double NodeRate(size_t v) const { return rates_[size_t(merged_.node_of[v])]; }
    double PartRate(int32_t k) const { return rates_[original_nodes_ + size_t(merged_.links[size_t(k)])]; }
    static SurvivalPair Exponential(double rate, double t) { return {std::exp(-rate * t), -std::expm1(-rate * t)}; }
    // The links of set m in parallel, as CompoundSurvivalAt has it.
    SurvivalPair SetAt(size_t m, double t) const
    {
        SurvivalPair acc = Exponential(PartRate(merged_.first[m]), t);
        for (int32_t k = merged_.first[m] + 1; k < merged_.first[m + 1]; ++k) {
            const SurvivalPair p = Exponential(PartRate(k), t);
            acc.works += p.works * acc.fails;
            acc.fails *= p.fails;
            if (acc.fails < DBL_MIN) acc.fails = 0.0;
        }
        return acc;
    }

    const ParallelLinks& merged_;
    const std::vector<double>& rates_;
    size_t nodes_, original_nodes_;
};

// The samples of range on index, every thread with a Sampler of its own made
// from index, rates and where.
template <typename Sampler, typename... Where>
RareEventSamples RunSampler(const GraphIndex& index, const SampleRates& rates, uint32_t seed, TrialRange range,
                            const std::vector<double>& times, const MonteCarloControl& control,
                            RareEventSamples result, const Where&... where)
{
    const size_t per = times.size();
    const int64_t chunk = ChunkOf(index, per);
    std::vector<RareWork> work(static_cast<size_t>((range.count + chunk - 1) / chunk));
    const int64_t kept = RunChunks(range.count, chunk, control, [&]() -> ChunkWork {
        auto sampler = std::make_shared<Sampler>(index, rates, where...);
        return [&, sampler](int64_t c, int64_t begin, int64_t stop) {
            for (int64_t i = begin; i < stop; ++i) {
                const size_t at = static_cast<size_t>(i);
                sampler->Run(seed, range.first + i, times,
                             result.permutation.empty() ? nullptr : result.permutation.data() + at * per,
                             result.mean_time.empty() ? nullptr : result.mean_time.data() + at,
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
    if (result.has_permutation) result.permutation.resize(static_cast<size_t>(kept) * per);
    if (result.has_orders) result.mean_time.resize(static_cast<size_t>(kept));
    if (!result.turnip.empty()) result.turnip.resize(static_cast<size_t>(kept) * per);
    return result;
}

// The merged network the samples run on, if any.
const ParallelLinks* MergedOf(const RareEventOptions& options)
{
    return options.parallel && options.parallel->merged ? options.parallel : nullptr;
}

// The samples of range for the estimators options asks for, on options'
// merged parallel links where it has them; Goal made from the index run on
// and where. Without an estimator beyond the crude share there is nothing
// to sample: every trial counts.
template <typename Goal, typename... Where>
RareEventSamples RunSamples(const GraphIndex& index, uint32_t seed, TrialRange range, const std::vector<double>& times,
                            const MonteCarloControl& control, const RareEventOptions& options, const Where&... where)
{
    const bool merged = MergedOf(options) != nullptr;
    const GraphIndex merged_index = merged ? GraphIndex::Of(options.parallel->network) : GraphIndex{};
    const GraphIndex& on = merged ? merged_index : index;
    RareEventSamples result;
    result.range = range;
    result.asked = range.count;
    result.times = times;
    result.has_permutation = options.permutation;
    result.has_orders = options.permutation && !merged;
    const size_t per = times.size();
    const size_t count = static_cast<size_t>(range.count);
    SampleRates rates;
    rates.permutation = options.permutation;
    if (options.turnip && TurnipApplies(index)) {
        rates.births.resize(per);
        for (size_t i = 0; i < per; ++i) {
            if (merged)
                MergedRates(*options.parallel, index).Births(times[i], rates.births[i]);
            else
                CreationTurnip::BirthRates(index, times[i], rates.births[i]);
        }
        result.turnip.assign(count * per, 0.0);
    }
    if (result.has_permutation) result.permutation.assign(count * per, 0.0);
    if (result.has_orders) result.mean_time.assign(count, 0.0);
    if (!result.has_permutation && result.turnip.empty()) return result;
    if (!merged)
        return RunSampler<RareSampler<Goal>>(index, rates, seed, range, times, control, std::move(result), where...);
    if (options.permutation) {
        rates.deaths.resize(per);
        for (size_t i = 0; i < per; ++i) MergedRates(*options.parallel, index).Deaths(times[i], rates.deaths[i]);
    }
    result = RunSampler<MergedSampler<Goal>>(on, rates, seed, range, times, control, std::move(result), where...);
    // The trials ran on the network as it is: their work is its elements'.
    result.trial_work = kElementSteps * static_cast<int64_t>(index.rates.size()) * result.range.count;
    return result;
}

}  // namespace

bool TurnipApplies(const GraphIndex& index) { return !index.directed; }

RareEventSamples RunRareEvents(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                               const std::vector<double>& times, const MonteCarloControl& control,
                               const RareEventOptions& options)
{
    if (const ParallelLinks* p = MergedOf(options))
        return RunSamples<PairGoal>(index, seed, range, times, control, options, p->renamed[size_t(start)],
                                    p->renamed[size_t(end)]);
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
    if (const ParallelLinks* p = MergedOf(options)) {
        std::vector<int32_t> renamed;
        for (int32_t v : terminals) renamed.push_back(p->renamed[size_t(v)]);
        return RunSamples<TerminalGoal>(index, seed, range, times, control, options, renamed);
    }
    return RunSamples<TerminalGoal>(index, seed, range, times, control, options, terminals);
}

}  // namespace velmira
