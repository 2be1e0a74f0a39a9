#include "model/simulation.h"

#include <cmath>
#include <cstring>

#include "model/exception.h"
#include "model/paths.h"
#include "model/random.h"
#include "model/reachability.h"
#include "model/refusals.h"
#include "model/statistics.h"

namespace velmira {

namespace {

constexpr double kUnit = 1.0 / 32767;
constexpr double kLongestInterval = 10000000000.0;  // intervals at or above are drawn again

uint64_t event_count = 0;

// One exponential draw with the given rate, from one generator value.
double ExponentialDraw(double rate) { return -std::log((NextRandom() + 0.00001) * kUnit) / rate; }

// Each record, in list order and cycling, is tested against a fresh draw.
int32_t ChooseFailingElement(const Element* elements, double total, int32_t count)
{
    int32_t index = 0;
    DrawUntil([&](int32_t r) {
        if (r * kUnit * total <= elements[index].rate) return true;
        if (++index == count) index = 0;
        return false;
    });
    return index;
}

void RemoveFromMatrix(Matrix& matrix, const Element& e)
{
    if (e.kind == ElementKind::Node) {
        if (!IsNode(e.node_a)) return;
        for (int32_t i = 0; i < kNodeCount; ++i) {
            matrix[e.node_a][i] = 0;
            matrix[i][e.node_a] = 0;
        }
    } else if (IsNode(e.node_a) && IsNode(e.node_b)) {
        matrix[e.node_a][e.node_b] = 0;
        matrix[e.node_b][e.node_a] = 0;
    }
}

void Retire(Element& e, double& total)
{
    total = total - e.rate;
    e.rate = 0.0;
}

// Everything one call of Simulate owns, in fixed-size storage.
struct RunStorage {
    ElementList elements;
    ElementList working;
    int32_t element_count;
    int32_t link_count;
    double initial_total;
    bool intact_path_left;         // whether a trial has any event at all
    int32_t failed[kMaxElements];  // indices failed in this trial, to restore their rates
    int32_t failed_count;
    LinkMasks intact_links;
    LinkMasks links;
    WitnessPath intact_witness;
    WitnessPath witness;
    double trial_time[kMaxTests];
    double trial_repair[kMaxTests];
};

void SetUpRun(ModelState& state, const NetworkDescription& network, RunStorage& run, int32_t jstart, int32_t jend,
              PathCheck check)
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
    std::memcpy(run.working, run.elements, sizeof(Element) * run.element_count);
    run.failed_count = 0;
    run.intact_links.Build(network.connectivity);
    const bool witness_found = run.intact_witness.Find(run.intact_links, jstart, jend);
    // With a table that matches the network all three agree; a table handed in
    // that does not must still never let a trial fail elements it does not have.
    run.intact_path_left = state.path_backup[0][0] != -1 && run.element_count > 0 &&
                           (check == PathCheck::Enumeration || witness_found);
}

// Brings the working list back to the intact one: only failed rates differ.
void RestoreElements(RunStorage& run)
{
    for (int32_t i = 0; i < run.failed_count; ++i) run.working[run.failed[i]].rate = run.elements[run.failed[i]].rate;
    run.failed_count = 0;
}

// Fails one element of the working list. The enumeration keeps work_connectivity
// up to date for its search; the fast check keeps only its masks, and leaves
// work_connectivity intact for the whole run. Returns whether a path is left.
bool FailOne(ModelState& state, RunStorage& run, int32_t jstart, int32_t jend, PathCheck check)
{
    const int32_t index = ChooseFailingElement(run.working, state.total_rate, run.element_count);
    Element& e = run.working[index];
    if (e.rate != 0.0) run.failed[run.failed_count++] = index;
    if (check == PathCheck::Enumeration) {
        RemoveFromMatrix(state.work_connectivity, e);
        Retire(e, state.total_rate);
        FindPaths(state, jstart, jend, state.work_connectivity, 1);
        return state.path_table[0][0] != -1;
    }
    Retire(e, state.total_rate);
    run.links.Remove(e);
    return !run.witness.BrokenBy(e) || run.witness.Find(run.links, jstart, jend);
}

// One event: the interval, the repair time, perhaps a failure. Returns whether a path is left.
bool RunEvent(ModelState& state, RunStorage& run, int32_t jstart, int32_t jend, PathCheck check, double& interval,
              double& repair_time)
{
    ++event_count;
    if (!(state.total_rate > 0.0))
        throw Exception("The failure rates are too far apart: rounding drove the total rate to 0 while a path "
                        "was left; bring the node and link rates closer together");
    interval = ExponentialDraw(state.total_rate);
    while (interval >= kLongestInterval) interval = ExponentialDraw(state.total_rate);
    repair_time = ExponentialDraw(state.repair_speed);
    if (state.recovery == 0 || repair_time >= interval) return FailOne(state, run, jstart, jend, check);
    // No failure: the network is unchanged. The enumeration lists its paths again all the same.
    if (check == PathCheck::Enumeration) FindPaths(state, jstart, jend, state.work_connectivity, 1);
    return true;
}

void RunTrial(ModelState& state, const NetworkDescription& network, RunStorage& run, int32_t j, int32_t jstart,
              int32_t jend, PathCheck check)
{
    RestoreElements(run);
    run.links = run.intact_links;
    run.witness = run.intact_witness;
    state.total_rate = run.initial_total;
    double time = 0.0;
    run.trial_repair[j] = 0.0;
    bool path_left = run.intact_path_left;
    while (path_left) {
        double interval = 0.0, repair_time = 0.0;
        path_left = RunEvent(state, run, jstart, jend, check, interval, repair_time);
        time = time + interval;
        if (repair_time > run.trial_repair[j]) run.trial_repair[j] = repair_time;
    }
    run.trial_time[j] = time;
    TrialEndStatistics(state, time);
    if (check == PathCheck::Enumeration) {
        std::memcpy(state.work_connectivity, network.connectivity, sizeof state.work_connectivity);
        state.path_table = state.path_backup;
    }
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
    SetUpRun(state, network, run, jstart, jend, check);
    for (int32_t j = 0; j < ntests; ++j) RunTrial(state, network, run, j, jstart, jend, check);
    RunEndStatistics(state, run.trial_time, run.trial_repair, ntests);
}

uint64_t SimulatedEventCount() { return event_count; }

int32_t FailElement(Matrix& matrix, Element* elements, double& total, int32_t count)
{
    if (count < 1 || count > kMaxElements) return -1;
    const int32_t index = ChooseFailingElement(elements, total, count);
    RemoveFromMatrix(matrix, elements[index]);
    Retire(elements[index], total);
    return index;
}

}  // namespace velmira
