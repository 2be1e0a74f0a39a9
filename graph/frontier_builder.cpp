#include "graph/frontier_builder.h"

#include "graph/frontier_states.h"
#include "graph/sweep_levels.h"
#include "graph/terminal_partition_state.h"

namespace velmira {

namespace {

struct RawLevel {
    std::vector<int32_t> low, high;
    std::vector<uint8_t> low_skip, high_skip;  // the child's level less the next one
};
constexpr int64_t kRawBytes = 2 * sizeof(int32_t) + 2 * sizeof(uint8_t);  // per state

// Every level's children, kept for the upward pass.
template <typename State>
Placed Expand(const FrontierSweep& sweep, BudgetMeter& meter, const std::string& between,
              std::vector<RawLevel>& levels)
{
    static_assert(SweepLevels<State>::kMaxSkip <= 255, "a skip is a byte");
    SweepLevels<State> sweeper(sweep, meter, between);
    levels.resize(static_cast<size_t>(sweeper.Variables()));
    const Placed root = sweeper.Root();
    for (int32_t d = 0; d < sweeper.Variables(); ++d) {
        const size_t count = static_cast<size_t>(sweeper.Size(d));
        if (count == 0) continue;
        RawLevel& level = levels[static_cast<size_t>(d)];
        meter.Hold(static_cast<int64_t>(count) * kRawBytes);
        level.low.resize(count);
        level.high.resize(count);
        level.low_skip.resize(count);
        level.high_skip.resize(count);
        sweeper.Expand(d, [&](int32_t parent, bool works, Placed child) {
            (works ? level.high : level.low)[static_cast<size_t>(parent)] = child.name;
            const uint8_t skip = static_cast<uint8_t>(child.level - (d + 1));
            (works ? level.high_skip : level.low_skip)[static_cast<size_t>(parent)] = skip;
        });
    }
    return root;
}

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
    if (name == kChildFailed) return kFailedDiagramNode;
    if (name == kChildWorks) return kWorkingDiagramNode;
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
    const Placed root = Expand<State>(sweep, meter, between, levels);
    return Reduce(levels, root, meter, nodes);
}

}  // namespace

int32_t BuildFrontierDiagram(const FrontierSweep& sweep, bool directed, BudgetMeter& meter,
                             const std::string& between, std::vector<DiagramNode>& nodes)
{
    if (directed) return Build<ReachState>(sweep, meter, between, nodes);
    return Build<PartitionState>(sweep, meter, between, nodes);
}

int32_t BuildTerminalDiagram(const FrontierSweep& sweep, BudgetMeter& meter, const std::string& between,
                             std::vector<DiagramNode>& nodes)
{
    return Build<TerminalPartitionState>(sweep, meter, between, nodes);
}

}  // namespace velmira
