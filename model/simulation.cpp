#include "simulation.h"

#include <cmath>
#include <cstring>

#include "exception.h"
#include "paths.h"
#include "random.h"
#include "refusals.h"
#include "statistics.h"

namespace {

constexpr double kUnit = 1.0 / 32767;
constexpr double kLongestInterval = 10000000000.0;  // intervals at or above are drawn again

// One exponential draw with the given rate, from one generator value.
double ExponentialDraw(double rate) { return -std::log((NextRandom() + 0.00001) * kUnit) / rate; }

// Bit v of out[u] is set while matrix entry [u][v] is 1: the directed links
// still working, kept up to date as elements fail.
struct NeighbourMasks {
    uint16_t out[kNodeCount];

    void Build(const Matrix& matrix)
    {
        for (int32_t u = 0; u < kNodeCount; ++u) {
            out[u] = 0;
            for (int32_t v = 0; v < kNodeCount; ++v)
                if (matrix[u][v] == 1) out[u] = static_cast<uint16_t>(out[u] | (1u << v));
        }
    }

    void Remove(const Element& e)
    {
        if (e.kind == ElementKind::Node) {
            out[e.node_a] = 0;
            for (uint16_t& row : out) row = static_cast<uint16_t>(row & ~(1u << e.node_a));
        } else {
            out[e.node_a] = static_cast<uint16_t>(out[e.node_a] & ~(1u << e.node_b));
            out[e.node_b] = static_cast<uint16_t>(out[e.node_b] & ~(1u << e.node_a));
        }
    }

    // A simple path from start to end exists exactly when end is reachable.
    bool Reachable(int32_t start, int32_t end) const
    {
        if (start == end) return false;
        const uint16_t target = static_cast<uint16_t>(1u << end);
        uint16_t seen = static_cast<uint16_t>(1u << start);
        uint16_t frontier = seen;
        while (frontier != 0) {
            uint16_t next = 0;
            for (int32_t u = 0; u < kNodeCount; ++u)
                if (frontier & (1u << u)) next = static_cast<uint16_t>(next | out[u]);
            if (next & target) return true;
            frontier = static_cast<uint16_t>(next & ~seen);
            seen = static_cast<uint16_t>(seen | next);
        }
        return false;
    }
};

// Everything one call of Simulate owns, in fixed-size storage.
struct RunStorage {
    ElementList elements;
    ElementList working;
    int32_t element_count;
    int32_t link_count;
    double initial_total;
    NeighbourMasks intact_masks;
    NeighbourMasks masks;
    double trial_time[kMaxTests];
    double trial_repair[kMaxTests];
};

bool IsNode(int32_t v) { return v >= 0 && v < kNodeCount; }

void RestoreNetwork(ModelState& state, const NetworkDescription& network, PathCheck check)
{
    std::memcpy(state.work_connectivity, network.connectivity, sizeof state.work_connectivity);
    if (check == PathCheck::Enumeration) state.path_table = state.path_backup;
}

void SetUpRun(ModelState& state, const NetworkDescription& network, RunStorage& run)
{
    std::memset(state.node_used, 0, sizeof state.node_used);
    std::memset(state.link_taken, 0, sizeof state.link_taken);
    std::memset(run.elements, 0, sizeof run.elements);
    RunStartStatistics(state);
    std::memcpy(state.work_connectivity, network.connectivity, sizeof state.work_connectivity);
    state.path_table = state.path_backup;
    run.element_count = BuildElementList(state, network, run.link_count, run.elements);
    run.initial_total = run.link_count * network.frtie;
    for (int32_t i = 0; i < kNodeCount; ++i)
        if (state.node_used[i] == 1) run.initial_total = run.initial_total + network.jfr[i];
    run.intact_masks.Build(network.connectivity);
}

// One event: the interval, the repair time, perhaps a failure. Returns the interval.
double RunEvent(ModelState& state, RunStorage& run, double& repair_time)
{
    if (!(state.total_rate > 0.0))
        throw Exception("The failure rates are too far apart: rounding drove the total rate to 0 while a path "
                        "was left; bring the node and link rates closer together");
    double interval = ExponentialDraw(state.total_rate);
    while (interval >= kLongestInterval) interval = ExponentialDraw(state.total_rate);
    repair_time = ExponentialDraw(state.repair_speed);
    if (state.recovery == 0 || repair_time >= interval) {
        const int32_t failed = FailElement(state.work_connectivity, run.working, state.total_rate, run.element_count);
        if (failed >= 0) run.masks.Remove(run.working[failed]);
    }
    return interval;
}

bool PathLeft(ModelState& state, const RunStorage& run, int32_t jstart, int32_t jend, PathCheck check)
{
    if (check == PathCheck::Reachability) return run.masks.Reachable(jstart, jend);
    FindPaths(state, jstart, jend, state.work_connectivity, 1);
    return state.path_table[0][0] != -1;
}

void RunTrial(ModelState& state, RunStorage& run, int32_t j, int32_t jstart, int32_t jend, PathCheck check)
{
    std::memcpy(run.working, run.elements, sizeof(Element) * run.element_count);
    run.masks = run.intact_masks;
    state.total_rate = run.initial_total;
    double time = 0.0;
    run.trial_repair[j] = 0.0;
    bool path_left = state.path_backup[0][0] != -1;
    while (path_left) {
        double repair_time = 0.0;
        const double interval = RunEvent(state, run, repair_time);
        path_left = PathLeft(state, run, jstart, jend, check);
        time = time + interval;
        if (repair_time > run.trial_repair[j]) run.trial_repair[j] = repair_time;
    }
    run.trial_time[j] = time;
    TrialEndStatistics(state, time);
}

}  // namespace

void Simulate(ModelState& state, const NetworkDescription& network, int32_t jstart, int32_t jend, int32_t ntests,
              PathCheck check)
{
    CheckTrialCount(ntests);
    CheckNodeNumber("The start node", jstart);
    CheckNodeNumber("The end node", jend);
    CheckElementCount(CountElements(state.path_backup, network), jstart, jend);

    RunStorage run;
    SetUpRun(state, network, run);
    for (int32_t j = 0; j < ntests; ++j) {
        RunTrial(state, run, j, jstart, jend, check);
        RestoreNetwork(state, network, check);
    }
    state.path_table = state.path_backup;
    RunEndStatistics(state, run.trial_time, run.trial_repair, ntests);
}

int32_t FailElement(Matrix& matrix, Element* elements, double& total, int32_t count)
{
    if (count < 1 || count > kMaxElements) return -1;
    int32_t index = 0;
    for (;;) {
        const double x = NextRandom() * kUnit * total;
        if (x <= elements[index].rate) break;
        index = (index + 1) % count;
    }
    Element& failed = elements[index];
    if (failed.kind == ElementKind::Node) {
        if (IsNode(failed.node_a)) {
            for (int32_t i = 0; i < kNodeCount; ++i) {
                matrix[failed.node_a][i] = 0;
                matrix[i][failed.node_a] = 0;
            }
        }
    } else if (IsNode(failed.node_a) && IsNode(failed.node_b)) {
        matrix[failed.node_a][failed.node_b] = 0;
        matrix[failed.node_b][failed.node_a] = 0;
    }
    total = total - failed.rate;
    failed.rate = 0.0;
    return index;
}
