#include "graph/forward_sweep.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "core/exp_sinh_rule.h"
#include "core/refusal_text.h"
#include "core/survival_integral.h"
#include "core/target_clones.h"
#include "graph/frontier_states.h"
#include "graph/sweep_levels.h"
#include "graph/sweep_replay.h"
#include "graph/terminal_partition_state.h"

namespace velmira {

namespace {

// A row's times come in groups of a cache line, so that the threads of a
// level, each summing its own groups, never write one line together.
constexpr int32_t kGroup = 8;

// The memory of the levels' rows, in chunks of kRows rows that go back to
// the pool zeroed (a row is zeroed as it is read), so that the sweep maps
// fresh pages only up to its peak: mapping and clearing a page costs more
// than the sums made in it. What it keeps stays held on the meter.
class ChunkPool {
public:
    static constexpr int32_t kShift = 8;
    static constexpr size_t kRows = size_t{1} << kShift;

    explicit ChunkPool(BudgetMeter& meter) : meter_(meter) {}
    ~ChunkPool() { Clear(); }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // Rows of row doubles from now on: the chunks kept for another length go.
    void Rows(size_t row)
    {
        if (row == row_) return;
        Clear();
        row_ = row;
    }
    size_t Bytes() const { return kRows * row_ * sizeof(double); }
    // The most chunks out at once.
    int64_t PeakChunks() const { return peak_out_; }

    double* Take()
    {
        peak_out_ = std::max(peak_out_, ++out_);
        if (!free_.empty()) {
            double* chunk = free_.back();
            free_.pop_back();
            return chunk;
        }
        meter_.Hold(static_cast<int64_t>(Bytes()));
        void* memory = std::aligned_alloc(64, Bytes());
        if (memory == nullptr) throw std::bad_alloc();
        std::memset(memory, 0, Bytes());
        return static_cast<double*>(memory);
    }
    void Give(double* chunk)
    {
        --out_;
        free_.push_back(chunk);
    }

private:
    void Clear()
    {
        for (double* chunk : free_) std::free(chunk);
        meter_.Release(static_cast<int64_t>(free_.size() * Bytes()));
        free_.clear();
    }

    BudgetMeter& meter_;
    size_t row_ = 0;
    std::vector<double*> free_;
    int64_t out_ = 0, peak_out_ = 0;
};

// The probabilities of one level's states, a row of times per state, in
// chunks of rows that are taken as the level grows and never moved.
class LevelMass {
public:
    LevelMass(size_t row, ChunkPool& pool) : row_(row), pool_(pool) {}
    ~LevelMass()
    {
        for (double* chunk : chunks_) pool_.Give(chunk);
    }
    LevelMass(const LevelMass&) = delete;
    LevelMass& operator=(const LevelMass&) = delete;

    // Rows 0 to rows - 1 exist after, the new ones 0.
    void Reserve(int32_t rows)
    {
        while (static_cast<int64_t>(chunks_.size()) << ChunkPool::kShift < rows) chunks_.push_back(pool_.Take());
    }
    double* Row(int32_t r) const
    {
        const size_t mask = ChunkPool::kRows - 1;
        return chunks_[static_cast<size_t>(r) >> ChunkPool::kShift] + (static_cast<size_t>(r) & mask) * row_;
    }

private:
    const size_t row_;
    ChunkPool& pool_;
    std::vector<double*> chunks_;
};

// The sweep's two loops come in an AVX2 build and a plain one (core/target_clones.h).
// dst += src * factor over the columns [from, to): the one loop the sweep
// spends its arithmetic in. Multiplies and adds stay apart (no contraction),
// so every build gives the same bits.
VELMIRA_TARGET_CLONES("avx2", "default") void AddScaled(double* __restrict dst,
                                                                  const double* __restrict src,
                                                                  const double* __restrict factor, int32_t from,
                                                                  int32_t to)
{
    for (int32_t k = from; k < to; ++k) dst[k] += src[k] * factor[k];
}

// sum += src * factor over [from, to) with Kahan's compensation in carry:
// R and U each take some 10^8 terms in turn, whose roundings would otherwise
// add up to 1E-12 of them on the 11 x 11 grid.
VELMIRA_TARGET_CLONES("avx2", "default") void AddCompensated(double* __restrict sum,
                                                                       double* __restrict carry,
                                                                       const double* __restrict src,
                                                                       const double* __restrict factor,
                                                                       int32_t from, int32_t to)
{
    for (int32_t k = from; k < to; ++k) {
        const double y = src[k] * factor[k] - carry[k];
        const double t = sum[k] + y;
        carry[k] = (t - sum[k]) - y;
        sum[k] = t;
    }
}

// One sweep at up to a block of times: R and U at each.
template <typename State>
class TimeSweep {
public:
    TimeSweep(const FrontierPlan& plan, BudgetMeter& meter, ChunkPool& pool, SweepReplay& replay, int32_t threads,
              const std::atomic<bool>* stop, const std::vector<double>& times)
        : plan_(plan), meter_(meter), pool_(pool), replay_(replay), threads_(threads), stop_(stop), count_(static_cast<int32_t>(times.size())),
          row_((count_ + kGroup - 1) / kGroup * kGroup), times_(times), works_(static_cast<size_t>(row_)),
          fails_(static_cast<size_t>(row_)), reliability_(static_cast<size_t>(row_), 0.0),
          unreliability_(static_cast<size_t>(row_), 0.0), reliability_carry_(static_cast<size_t>(row_), 0.0),
          unreliability_carry_(static_cast<size_t>(row_), 0.0)
    {
        times_.resize(static_cast<size_t>(row_), 0.0);  // padding: times of no interest
    }

    // Returns the states swept.
    int64_t Run(double* reliability, double* unreliability)
    {
        pool_.Rows(static_cast<size_t>(row_));
        SweepLevels<State> levels(plan_.sweep, meter_, plan_.between, threads_);
        replay_.Start();
        const int32_t variables = levels.Variables();
        std::vector<std::unique_ptr<LevelMass>> mass(static_cast<size_t>(variables));
        const Placed root = levels.Root();
        if (root.name >= 0) Grow(root.level, 1, mass);
        std::vector<double> one(static_cast<size_t>(row_), 1.0);
        Add(root, 0, mass, one.data(), one.data(), 0, row_);
        int64_t states = 0;
        std::vector<Placed> children;
        for (int32_t d = 0; d < variables; ++d) {
            replay_.Before(d, levels);
            if (replay_.Replays(d)) {
                const ReplayedLevel& level = replay_.Level(d);
                for (size_t ahead = 0; ahead < level.rows.size(); ++ahead)
                    Grow(d + 1 + static_cast<int32_t>(ahead), level.rows[ahead], mass);
                states += Step(d, level.children, level.count, mass);
                continue;
            }
            const int32_t count = levels.Size(d);
            Expand(levels, d, count, children, mass);
            replay_.After(d, children, count, levels);
            states += Step(d, children, count, mass);
        }
        meter_.Release(static_cast<int64_t>(children.capacity() * sizeof(Placed)));
        std::copy(reliability_.begin(), reliability_.begin() + count_, reliability);
        std::copy(unreliability_.begin(), unreliability_.begin() + count_, unreliability);
        return states;
    }

private:
    // The children of level d's count states into children, their levels
    // counted from d, and the rows of the levels they went to.
    void Expand(SweepLevels<State>& levels, int32_t d, int32_t count, std::vector<Placed>& children,
                std::vector<std::unique_ptr<LevelMass>>& mass)
    {
        if (count == 0) return;
        if (2 * static_cast<size_t>(count) > children.capacity()) {
            const size_t more = 2 * static_cast<size_t>(count) - children.capacity();
            meter_.Hold(static_cast<int64_t>(more * sizeof(Placed)));
            children.reserve(2 * static_cast<size_t>(count));
        }
        children.resize(2 * static_cast<size_t>(count));
        int32_t deepest = d + 1;
        levels.Expand(d, [&](int32_t parent, bool works, Placed child) {
            children[2 * static_cast<size_t>(parent) + works] = {child.name, child.level - d};
            if (child.name >= 0) deepest = std::max(deepest, child.level);
        });
        for (int32_t l = d + 1; l <= deepest && l < levels.Variables(); ++l) Grow(l, levels.Size(l), mass);
    }

    // Level d's count states on to their children; returns count.
    int32_t Step(int32_t d, const std::vector<Placed>& children, int32_t count,
                 std::vector<std::unique_ptr<LevelMass>>& mass)
    {
        if (count == 0) return 0;
        Survivals(d);
        Propagate(*mass[static_cast<size_t>(d)], children.data(), d, count, mass);
        mass[static_cast<size_t>(d)].reset();
        meter_.Tick();
        return count;
    }

    // Where a child's probability goes: its state's row (grown before), or R or U.
    // (its level counted from d).
    double* Target(Placed child, int32_t d, const std::vector<std::unique_ptr<LevelMass>>& mass)
    {
        if (child.name == kChildWorks) return reliability_.data();
        if (child.name == kChildFailed) return unreliability_.data();
        return mass[static_cast<size_t>(d + child.level)]->Row(child.name);
    }

    // The child's probability src * factor over the times [from, to).
    void Add(Placed child, int32_t d, const std::vector<std::unique_ptr<LevelMass>>& mass, const double* src,
             const double* factor, int32_t from, int32_t to)
    {
        if (child.name == kChildWorks)
            AddCompensated(reliability_.data(), reliability_carry_.data(), src, factor, from, to);
        else if (child.name == kChildFailed)
            AddCompensated(unreliability_.data(), unreliability_carry_.data(), src, factor, from, to);
        else
            AddScaled(mass[static_cast<size_t>(d + child.level)]->Row(child.name), src, factor, from, to);
    }

    void Grow(int32_t level, int32_t rows, std::vector<std::unique_ptr<LevelMass>>& mass)
    {
        if (rows == 0) return;
        std::unique_ptr<LevelMass>& m = mass[static_cast<size_t>(level)];
        if (m == nullptr) m = std::make_unique<LevelMass>(static_cast<size_t>(row_), pool_);
        m->Reserve(rows);
    }

    void Survivals(int32_t d)
    {
        const double rate = plan_.sweep.rates[static_cast<size_t>(d)];
        for (size_t k = 0; k < static_cast<size_t>(row_); ++k) {
            works_[k] = std::exp(-rate * times_[k]);
            fails_[k] = -std::expm1(-rate * times_[k]);
        }
    }

    // Each thread sums its own groups of times over every parent in the
    // order of their names: the sums are those of one thread, whatever the count.
    void Propagate(const LevelMass& from, const Placed* children, int32_t d, int32_t count,
                   std::vector<std::unique_ptr<LevelMass>>& mass)
    {
        const int32_t groups = row_ / kGroup;
        const int32_t threads = std::max(1, std::min(threads_, groups));
#pragma omp parallel num_threads(threads) if (threads > 1 && count > 64)
        {
            const int32_t t = omp_get_thread_num(), n = omp_get_num_threads();
            const int32_t lo = groups * t / n * kGroup, hi = groups * (t + 1) / n * kGroup;
            for (int32_t parent = 0; parent < count; ++parent) {
                if (parent % kStopEvery == 0 && Stopped()) break;
                // The children's rows lie anywhere in their levels: ask for them early.
                if (parent + kAhead < count)
                    for (int works = 0; works < 2; ++works)
                        Prefetch(Target(children[2 * static_cast<size_t>(parent + kAhead) + static_cast<size_t>(works)],
                                        d, mass),
                                 lo, hi);
                double* src = from.Row(parent);
                for (int works = 0; works < 2; ++works) {
                    const Placed child = children[2 * static_cast<size_t>(parent) + static_cast<size_t>(works)];
                    Add(child, d, mass, src, works ? works_.data() : fails_.data(), lo, hi);
                }
                std::fill(src + lo, src + hi, 0.0);  // for the pool
            }
        }
        if (Stopped()) throw DiagramStopped("The forward sweep " + plan_.between + " was stopped");
    }

    static constexpr int32_t kAhead = 8;
    static void Prefetch(const double* row, int32_t lo, int32_t hi)
    {
        for (int32_t k = lo; k < hi; k += kGroup) __builtin_prefetch(row + k, 1);
    }

    // A large level's sums take a second or more: the stop is looked at
    // every so many states, by every thread.
    static constexpr int32_t kStopEvery = 4096;
    bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

    const FrontierPlan& plan_;
    BudgetMeter& meter_;
    ChunkPool& pool_;
    SweepReplay& replay_;
    const int32_t threads_;
    const std::atomic<bool>* const stop_;
    const int32_t count_, row_;
    std::vector<double> times_;
    std::vector<double> works_, fails_;  // the survivals of the level's variable at each time
    std::vector<double> reliability_, unreliability_;
    std::vector<double> reliability_carry_, unreliability_carry_;  // what their sums' roundings lost
};

std::string Scientific(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*E", decimals, value);
    return text;
}

void CheckTime(double t)
{
    if (t >= 0.0 && std::isfinite(t)) return;
    throw Exception(TimeRefusal("The time at which the exact R(t) is asked for", t));
}

}  // namespace

// The sweeps of one Evaluate, on one meter.
class ForwardSweep::Run {
public:
    Run(const FrontierPlan& plan, const FrontierBudget& budget, const SweepOptions& options)
        : plan_(plan), options_(options), meter_(budget, plan.between, int64_t{1} << 62, "The forward sweep"), pool_(meter_),
          replay_(plan.sweep, meter_, options.replay),
          threads_(options.threads > 0 ? options.threads : omp_get_max_threads()), budget_bytes_(budget.bytes),
          stop_(budget.stop)
    {
        meter_.Hold(SweepBytes(plan.sweep));
    }

    // R and U at times, a block of times per sweep.
    void At(const std::vector<double>& times, std::vector<double>& reliability, std::vector<double>& unreliability)
    {
        reliability.resize(times.size());
        unreliability.resize(times.size());
        for (size_t first = 0; first < times.size();) {
            const size_t last = std::min(times.size(), first + Block());
            const std::vector<double> some(times.begin() + static_cast<std::ptrdiff_t>(first),
                                           times.begin() + static_cast<std::ptrdiff_t>(last));
            const int64_t peak = pool_.PeakChunks();
            if (plan_.terminals)
                states_ += TimeSweep<TerminalPartitionState>(plan_, meter_, pool_, replay_, threads_, stop_, some)
                               .Run(&reliability[first], &unreliability[first]);
            else if (plan_.directed)
                states_ += TimeSweep<ReachState>(plan_, meter_, pool_, replay_, threads_, stop_, some)
                               .Run(&reliability[first], &unreliability[first]);
            else
                states_ += TimeSweep<PartitionState>(plan_, meter_, pool_, replay_, threads_, stop_, some)
                               .Run(&reliability[first], &unreliability[first]);
            if (sweeps_++ == 0 || pool_.PeakChunks() > peak) Measure(some.size());
            times_ += static_cast<int64_t>(some.size());
            first = last;
        }
    }

    // The curve's times with the doublings from 1 / least_path_rate that find
    // the median's time scale, as DiagramMttf does: the first doubling at
    // which R falls to 1/2.
    double Scale(const std::vector<double>& times, SweptExact& exact)
    {
        constexpr int32_t kDoublings = 64, kPerSweep = 8;
        double scale = 1.0 / plan_.least_path_rate;
        std::vector<double> with = times;
        for (int32_t done = 0; done < kDoublings; done += kPerSweep) {
            std::vector<double> asked = done == 0 ? times : std::vector<double>{};
            const size_t first = asked.size();
            for (int32_t k = 0; k < kPerSweep; ++k) asked.push_back(std::ldexp(scale, k));
            std::vector<double> r, u;
            At(asked, r, u);
            if (done == 0) {
                exact.reliability.assign(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(first));
                exact.unreliability.assign(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(first));
            }
            for (int32_t k = 0; k < kPerSweep; ++k)
                if (r[first + static_cast<size_t>(k)] <= 0.5) return std::ldexp(scale, k);
            scale = std::ldexp(scale, kPerSweep);
        }
        return scale;
    }

    // The exp-sinh rule on R(s scale): levels 0 to kFirstLevels - 1 in the
    // first sweeps, then one level more until the change the last level made
    // is within the tolerance.
    double Mttf(double scale)
    {
        constexpr int kFirstLevels = 5;
        const ExpSinhRange range = SurvivalRange();
        std::vector<double> sums;
        std::vector<ExpSinhPoints> levels;
        for (int l = 0; l < kExpSinhLevels; ++l) {
            levels.push_back(ExpSinhLevel(l, range));
            if (l + 1 < kFirstLevels) continue;
            SumLevels(levels, scale, sums);
            levels.clear();
            const int last = l;
            const double integral = ExpSinhIntegral(sums, last);
            error_ = std::abs(integral - ExpSinhIntegral(sums, last - 1));
            levels_ = last + 1;
            if (error_ <= kMttfTolerance * integral) return integral * scale;
            error_ /= integral;
        }
        throw ExactLimitError(ExactLimitError::Limit::Accuracy, kMttfTolerance,
                              "The mean time to failure " + plan_.between +
                                  " cannot be integrated closely enough: the quadrature's relative error estimate is " +
                                  Scientific(error_, 1) + " after " + std::to_string(levels_) +
                                  " levels; a value is given only below " + Scientific(kMttfTolerance, 0));
    }

    int64_t States() const { return states_; }
    int32_t Sweeps() const { return sweeps_; }
    int64_t ReplayedLevels() const { return replay_.ReplayedLevels(); }
    int64_t Times() const { return times_; }
    const BudgetMeter& Meter() const { return meter_; }

private:
    // The times of the next sweep: the options' block, or else as many as
    // the rows of the largest sweep so far take in the budget's bytes, less
    // what the rest of it held, with a quarter of them to spare.
    size_t Block() const
    {
        if (options_.block > 0) return static_cast<size_t>(options_.block);
        if (peak_rows_ == 0) return kSweepBlock;
        const double spare = 0.75 * static_cast<double>(budget_bytes_) - static_cast<double>(other_bytes_);
        const double fits = spare / (static_cast<double>(peak_rows_) * sizeof(double));
        const double block = std::floor(std::min(fits, double{kMostSweepBlock}) / kGroup) * kGroup;
        return static_cast<size_t>(std::max<double>(kGroup, block));
    }

    // After a sweep of count times: how many rows it held at its peak, and
    // what else the meter held then.
    void Measure(size_t count)
    {
        const size_t row = (count + kGroup - 1) / kGroup * kGroup;
        const int64_t chunk_bytes = static_cast<int64_t>(ChunkPool::kRows * row * sizeof(double));
        peak_rows_ = std::max(peak_rows_, pool_.PeakChunks() * static_cast<int64_t>(ChunkPool::kRows));
        other_bytes_ = std::max(other_bytes_, meter_.PeakBytes() - pool_.PeakChunks() * chunk_bytes);
    }

    // The sums of weight * R over each of levels' points, appended to sums,
    // all the levels' points in sweeps together.
    void SumLevels(const std::vector<ExpSinhPoints>& levels, double scale, std::vector<double>& sums)
    {
        std::vector<double> times;
        for (const ExpSinhPoints& level : levels)
            for (double x : level.x) times.push_back(x * scale);
        std::vector<double> r, u;
        At(times, r, u);
        size_t k = 0;
        for (const ExpSinhPoints& level : levels) {
            double sum = 0.0;
            for (double w : level.weight) sum += w * r[k++];
            sums.push_back(sum);
        }
    }

    const FrontierPlan& plan_;
    const SweepOptions options_;
    BudgetMeter meter_;
    ChunkPool pool_;      // after the meter, which it gives its bytes back to
    SweepReplay replay_;  // likewise
    const int32_t threads_;
    const int64_t budget_bytes_;
    const std::atomic<bool>* const stop_;
    int64_t states_ = 0, times_ = 0;
    int32_t sweeps_ = 0;
    int64_t peak_rows_ = 0, other_bytes_ = 0;
    double error_ = 0.0;
    int levels_ = 0;
};

ForwardSweep::ForwardSweep(const GeneralNetwork& network, int32_t start, int32_t end, const FrontierBudget& budget,
                           SweepOptions options)
    : plan_(PlanFrontier(network, start, end, options.order)), budget_(budget), options_(options)
{
}

ForwardSweep::ForwardSweep(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                           const FrontierBudget& budget, SweepOptions options)
    : plan_(PlanTerminalFrontier(network, terminals, options.order)), budget_(budget), options_(options)
{
}

SweptExact ForwardSweep::Evaluate(const std::vector<double>& times, bool with_mttf)
{
    for (double t : times) CheckTime(t);
    Run run(plan_, budget_, options_);
    SweptExact exact;
    if (with_mttf)
        exact.mttf = run.Mttf(run.Scale(times, exact));
    else
        run.At(times, exact.reliability, exact.unreliability);
    states_ = run.States();
    sweeps_ = run.Sweeps();
    replayed_levels_ = run.ReplayedLevels();
    times_ = run.Times();
    peak_bytes_ = run.Meter().PeakBytes();
    seconds_ = run.Meter().Seconds();
    return exact;
}

}  // namespace velmira
