#include "graph/frontier_builder.h"

#include <memory>
#include <utility>

#include "core/exception.h"
#include "graph/frontier_states.h"
#include "graph/state_table.h"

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
          words_(StateTable::Words(State::Bytes(sweep.width))), batch_(kBatch * words_), pool_(meter),
          tables_(static_cast<size_t>(variables_))
    {
    }

    Placed Run(std::vector<RawLevel>& levels)
    {
        levels.resize(static_cast<size_t>(variables_));
        State state;
        state.Load(nullptr, 0);
        Placed root = Place(state, Advance(state, 0, Begin(0), true), 0);
        if (root.name == kOpen) {
            Queue(state, root.level, 0, false);
            root.name = Insert(pending_[0]);
            pending_.clear();
        }
        for (int32_t d = 0; d < variables_; ++d) {
            if (tables_[static_cast<size_t>(d)] == nullptr) continue;
            Expand(d, *tables_[static_cast<size_t>(d)], levels[static_cast<size_t>(d)]);
            tables_[static_cast<size_t>(d)].reset();
        }
        return root;
    }

private:
    // A child on its way into its level's table. Children go in a batch at a
    // time, their places in the tables fetched from memory together rather
    // than one after the other: on a large level a place is a cache miss.
    static constexpr size_t kBatch = 32;
    static constexpr int32_t kOpen = -3;  // a placed state still to be inserted
    struct Pending {
        int32_t level;
        uint32_t hash;
        int32_t parent;
        bool works;
    };

    // Where variable d's step is; past the last variable, the end of the sweep.
    size_t Begin(int32_t d) const
    {
        if (d >= variables_) return sweep_.steps.size();
        return static_cast<size_t>(sweep_.decision_steps[static_cast<size_t>(d)]);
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
                if (child.name == kOpen)
                    Queue(state, child.level, name, works);
                else
                    Record(level, d, name, works, child);
            }
            if (pending_.size() + 2 > kBatch) Flush(level, d);
        });
        Flush(level, d);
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
    // variable can change it (kOpen, settled, to be inserted there), or
    // decided on the way there.
    Placed Place(State& state, StepOutcome outcome, int32_t level)
    {
        const int32_t first = level;
        while (outcome == StepOutcome::Open) {
            // Once every node has left, the start's block has left with it.
            if (level == variables_)
                throw Exception("The diagram " + between_ +
                                " ended its sweep undecided; this is a fault of the program");
            outcome = state.Settle(sweep_, level);
            if (outcome != StepOutcome::Open) break;
            if (level - first == kMaxSkip || state.Matters(sweep_.steps[Begin(level)])) return {kOpen, level};
            outcome = Advance(state, Begin(level), Begin(level + 1), true);
            ++level;
        }
        return {outcome == StepOutcome::Works ? kRawWorks : kRawFailed, level};
    }

    void Queue(State& state, int32_t level, int32_t parent, bool works)
    {
        std::unique_ptr<StateTable>& table = tables_[static_cast<size_t>(level)];
        if (table == nullptr)
            table = std::make_unique<StateTable>(State::Bytes(sweep_.widths[static_cast<size_t>(level)]), pool_);
        uint64_t* words = &batch_[pending_.size() * words_];
        words[table->Stride() - 1] = 0;  // a state of no bytes is one word of 0
        state.Store(words);
        const uint32_t hash = table->Hash(words);
        table->Prefetch(hash);
        pending_.push_back({level, hash, parent, works});
    }

    int32_t Insert(const Pending& p)
    {
        const size_t k = static_cast<size_t>(&p - pending_.data());
        return tables_[static_cast<size_t>(p.level)]->Insert(&batch_[k * words_], p.hash);
    }

    void Flush(RawLevel& level, int32_t d)
    {
        for (const Pending& p : pending_) Record(level, d, p.parent, p.works, {Insert(p), p.level});
        pending_.clear();
    }

    static void Record(RawLevel& level, int32_t d, int32_t parent, bool works, Placed child)
    {
        (works ? level.high : level.low)[static_cast<size_t>(parent)] = child.name;
        const uint8_t skip = static_cast<uint8_t>(child.level - (d + 1));
        (works ? level.high_skip : level.low_skip)[static_cast<size_t>(parent)] = skip;
    }

    const FrontierSweep& sweep_;
    BudgetMeter& meter_;
    const std::string& between_;
    const int32_t variables_;
    const size_t words_;          // of the longest state
    std::vector<uint64_t> batch_;  // the pending children's states, words_ apart
    std::vector<Pending> pending_;
    WordPool pool_;  // before the tables, which give their memory back to it
    std::vector<std::unique_ptr<StateTable>> tables_;  // per level, from its first state until it is expanded
};

// The (low, high) pairs of one level's nodes, so that equal nodes are one.
// One table serves every level in turn: its memory is mapped once, for the
// largest level.
class UniqueTable {
public:
    explicit UniqueTable(BudgetMeter& meter) : meter_(meter) {}
    ~UniqueTable() { meter_.Release(static_cast<int64_t>(slots_.capacity() * sizeof(int32_t))); }
    UniqueTable(const UniqueTable&) = delete;
    UniqueTable& operator=(const UniqueTable&) = delete;

    // Empties the table for a level of count nodes.
    void Reset(size_t count)
    {
        size_t size = 16;
        while (size < 2 * count) size *= 2;
        if (size > slots_.capacity()) {
            meter_.Hold(static_cast<int64_t>((size - slots_.capacity()) * sizeof(int32_t)));
            slots_ = std::vector<int32_t>{};
            slots_.reserve(size);
        }
        slots_.assign(size, -1);
    }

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

constexpr size_t kLookAhead = 16;

void Prefetch(int32_t name, int32_t level, const std::vector<RawLevel>& levels)
{
    if (name >= 0) __builtin_prefetch(&levels[static_cast<size_t>(level)].low[static_cast<size_t>(name)]);
}

void ReduceLevel(int32_t d, std::vector<RawLevel>& levels, UniqueTable& unique, BudgetMeter& meter,
                 std::vector<DiagramNode>& nodes)
{
    RawLevel& level = levels[static_cast<size_t>(d)];
    unique.Reset(level.low.size());
    for (size_t i = 0; i < level.low.size(); ++i) {
        // The children's names lie anywhere in the levels below: ask for them early.
        if (i + kLookAhead < level.low.size()) {
            Prefetch(level.low[i + kLookAhead], d + 1 + level.low_skip[i + kLookAhead], levels);
            Prefetch(level.high[i + kLookAhead], d + 1 + level.high_skip[i + kLookAhead], levels);
        }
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
    UniqueTable unique(meter);
    for (size_t d = levels.size(); d-- > 0;) ReduceLevel(static_cast<int32_t>(d), levels, unique, meter, nodes);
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
    if (directed) return Build<ReachState>(sweep, meter, between, nodes);
    return Build<PartitionState>(sweep, meter, between, nodes);
}

}  // namespace velmira
