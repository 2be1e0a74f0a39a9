#include "graph/frontier_builder.h"

#include <memory>
#include <utility>

#include "graph/frontier_states.h"
#include "graph/state_table.h"
#include "model/exception.h"

namespace velmira {

namespace {

// The children of the sweep's states: a state by its name in its level, or
// the system decided.
constexpr int32_t kRawFailed = -1;
constexpr int32_t kRawWorks = -2;

// How many variables a state is passed on over at most: a skip is a byte.
// Past it the state is kept, as a node both of whose children are one.
constexpr int32_t kMaxSkip = 255;

struct RawLevel {
    std::vector<int32_t> low, high;
    std::vector<uint8_t> low_skip, high_skip;  // the child's level less the next one
};
constexpr int64_t kRawBytes = 2 * sizeof(int32_t) + 2 * sizeof(uint8_t);  // per state

struct Placed {
    int32_t name;
    int32_t level;
};

template <typename State>
class Sweeper {
public:
    Sweeper(const FrontierSweep& sweep, BudgetMeter& meter, const std::string& between)
        : sweep_(sweep), meter_(meter), between_(between), variables_(static_cast<int32_t>(sweep.rates.size())),
          buffer_(static_cast<size_t>(State::Bytes(sweep.width))), tables_(static_cast<size_t>(variables_))
    {
    }

    Placed Run(std::vector<RawLevel>& levels)
    {
        levels.resize(static_cast<size_t>(variables_));
        State state;
        state.Load(nullptr, 0);
        const Placed root = Place(state, Advance(state, 0, Begin(0), true), 0);
        for (int32_t d = 0; d < variables_; ++d) {
            if (tables_[static_cast<size_t>(d)] == nullptr) continue;
            Expand(d, *tables_[static_cast<size_t>(d)], levels[static_cast<size_t>(d)]);
            tables_[static_cast<size_t>(d)].reset();
        }
        return root;
    }

private:
    // Where variable d's step is; past the last variable, the end of the sweep.
    size_t Begin(int32_t d) const
    {
        return d < variables_ ? static_cast<size_t>(sweep_.decision_steps[static_cast<size_t>(d)]) : sweep_.steps.size();
    }

    // A level is complete when it is expanded: its parents are all above it.
    void Expand(int32_t d, const StateTable& table, RawLevel& level)
    {
        const size_t count = static_cast<size_t>(table.Size());
        meter_.Hold(static_cast<int64_t>(count) * kRawBytes);
        level.low.resize(count);
        level.high.resize(count);
        level.low_skip.resize(count);
        level.high_skip.resize(count);
        State state;
        table.ForEach([&](int32_t name, const uint8_t* stored) {
            for (bool works : {false, true}) {
                state.Load(stored, sweep_.widths[static_cast<size_t>(d)]);
                const Placed child = Place(state, Advance(state, Begin(d), Begin(d + 1), works), d + 1);
                (works ? level.high : level.low)[static_cast<size_t>(name)] = child.name;
                (works ? level.high_skip : level.low_skip)[static_cast<size_t>(name)] =
                    static_cast<uint8_t>(child.level - (d + 1));
            }
        });
    }

    // The decision at step from, then the steps up to to, which decide nothing.
    StepOutcome Advance(State& state, size_t from, size_t to, bool works) const
    {
        if (from == to) return StepOutcome::Open;
        StepOutcome outcome = state.Apply(sweep_.steps[from], works);
        for (size_t s = from + 1; s < to && outcome == StepOutcome::Open; ++s)
            outcome = state.Apply(sweep_.steps[s], true);
        return outcome;
    }

    // The state as it comes to variable level: kept in the first level whose
    // variable can change it, or decided on the way there.
    Placed Place(State& state, StepOutcome outcome, int32_t level)
    {
        const int32_t first = level;
        while (outcome == StepOutcome::Open) {
            // Once every node has left, the start's block has left with it.
            if (level == variables_)
                throw Exception("The diagram " + between_ + " ended its sweep undecided; this is a fault of the program");
            outcome = state.Settle(sweep_, level);
            if (outcome != StepOutcome::Open) break;
            if (level - first == kMaxSkip || state.Matters(sweep_.steps[Begin(level)])) return {Insert(state, level), level};
            outcome = Advance(state, Begin(level), Begin(level + 1), true);
            ++level;
        }
        return {outcome == StepOutcome::Works ? kRawWorks : kRawFailed, level};
    }

    int32_t Insert(State& state, int32_t level)
    {
        std::unique_ptr<StateTable>& table = tables_[static_cast<size_t>(level)];
        if (table == nullptr)
            table = std::make_unique<StateTable>(State::Bytes(sweep_.widths[static_cast<size_t>(level)]), meter_);
        state.Store(buffer_.data());
        return table->Insert(buffer_.data());
    }

    const FrontierSweep& sweep_;
    BudgetMeter& meter_;
    const std::string& between_;
    const int32_t variables_;
    std::vector<uint8_t> buffer_;
    std::vector<std::unique_ptr<StateTable>> tables_;  // per level, from its first state until it is expanded
};

// The (low, high) pairs of one level's nodes, so that equal nodes are one.
class UniqueTable {
public:
    UniqueTable(size_t count, BudgetMeter& meter) : meter_(meter)
    {
        size_t size = 16;
        while (size < 2 * count) size *= 2;
        meter_.Hold(static_cast<int64_t>(size * sizeof(int32_t)));
        slots_.assign(size, -1);
    }
    ~UniqueTable() { meter_.Release(static_cast<int64_t>(slots_.size() * sizeof(int32_t))); }
    UniqueTable(const UniqueTable&) = delete;
    UniqueTable& operator=(const UniqueTable&) = delete;

    // The node (variable, low, high), appended to nodes when new.
    int32_t Find(int32_t variable, int32_t low, int32_t high, std::vector<DiagramNode>& nodes)
    {
        const size_t mask = slots_.size() - 1;
        const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(low)) << 32 | static_cast<uint32_t>(high);
        const uint64_t h = key * 0x9E3779B97F4A7C15ull;
        for (size_t slot = (h ^ h >> 31) & mask;; slot = (slot + 1) & mask) {
            const int32_t k = slots_[slot];
            if (k < 0) {
                slots_[slot] = static_cast<int32_t>(nodes.size());
                nodes.push_back({variable, low, high});
                return slots_[slot] + kFirstDiagramNode;
            }
            const DiagramNode& n = nodes[static_cast<size_t>(k)];
            if (n.low == low && n.high == high) return k + kFirstDiagramNode;
        }
    }

private:
    BudgetMeter& meter_;
    std::vector<int32_t> slots_;
};

// A child's name in the reduced diagram; a level's names replace its lows
// once it is reduced.
int32_t Reduced(int32_t name, int32_t level, const std::vector<RawLevel>& levels)
{
    if (name == kRawFailed) return kFailedDiagramNode;
    if (name == kRawWorks) return kWorkingDiagramNode;
    return levels[static_cast<size_t>(level)].low[static_cast<size_t>(name)];
}

void ReduceLevel(int32_t d, std::vector<RawLevel>& levels, BudgetMeter& meter, std::vector<DiagramNode>& nodes)
{
    RawLevel& level = levels[static_cast<size_t>(d)];
    UniqueTable unique(level.low.size(), meter);
    for (size_t i = 0; i < level.low.size(); ++i) {
        const int32_t low = Reduced(level.low[i], d + 1 + level.low_skip[i], levels);
        const int32_t high = Reduced(level.high[i], d + 1 + level.high_skip[i], levels);
        level.low[i] = low == high ? low : unique.Find(d, low, high, nodes);
        meter.Tick();
    }
    meter.Release(static_cast<int64_t>(level.low.size()) * (kRawBytes - static_cast<int64_t>(sizeof(int32_t))));
    level.high = std::vector<int32_t>{};
    level.low_skip = level.high_skip = std::vector<uint8_t>{};
}

// The reduced diagram's nodes come at most one per state: they are all
// reserved at once, so that no doubling copies them at the peak.
int32_t Reduce(std::vector<RawLevel>& levels, Placed root, BudgetMeter& meter, std::vector<DiagramNode>& nodes)
{
    meter.Hold(meter.Nodes() * static_cast<int64_t>(sizeof(DiagramNode)));
    nodes.reserve(static_cast<size_t>(meter.Nodes()));
    for (size_t d = levels.size(); d-- > 0;) ReduceLevel(static_cast<int32_t>(d), levels, meter, nodes);
    const int32_t reduced_root = Reduced(root.name, root.level, levels);
    for (RawLevel& level : levels) {
        meter.Release(static_cast<int64_t>(level.low.size() * sizeof(int32_t)));
        level.low = std::vector<int32_t>{};
    }
    return reduced_root;
}

template <typename State>
int32_t Build(const FrontierSweep& sweep, BudgetMeter& meter, const std::string& between,
              std::vector<DiagramNode>& nodes)
{
    std::vector<RawLevel> levels;
    const Placed root = Sweeper<State>(sweep, meter, between).Run(levels);
    return Reduce(levels, root, meter, nodes);
}

}  // namespace

int32_t BuildFrontierDiagram(const FrontierSweep& sweep, bool directed, BudgetMeter& meter,
                             const std::string& between, std::vector<DiagramNode>& nodes)
{
    return directed ? Build<ReachState>(sweep, meter, between, nodes) : Build<PartitionState>(sweep, meter, between, nodes);
}

}  // namespace velmira
