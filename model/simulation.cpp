#include "model/simulation.h"

#include <cmath>
#include <cstring>

#include "core/exception.h"
#include "model/paths.h"
#include "model/refusals.h"
#include "model/statistics.h"

namespace velmira {

namespace {

constexpr double kUnit = 1.0 / kRandomMax;
constexpr double kLongestInterval = 10000000000.0;  // intervals at or above are drawn again
constexpr double kTwoDrawSpan = 1073741824.0;      // 2^30: two 15-bit draws side by side

// One exponential draw with the given rate, from one generator value.
double ExponentialDraw(Random& random, double rate) { return -std::log((random.Next() + 0.00001) * kUnit) / rate; }

// Each record, in list order and cycling, is tested against a fresh draw.
int32_t ChooseInListOrder(const Element* elements, double total, int32_t count, Random& random)
{
    int32_t index = 0;
    random.DrawUntil([&](int32_t r) {
        if (r * kUnit * total <= elements[index].rate) return true;
        if (++index == count) index = 0;
        return false;
    });
    return index;
}

// The first working element whose running sum of rates reaches u * total, u
// uniform on (0, 1) at 30 bits; the last working one when rounding leaves every
// sum below it.
int32_t ChooseProportionally(const Element* elements, double total, int32_t count, Random& random)
{
    const int32_t high = random.Next();
    const int32_t low = random.Next();
    const double target = (high * 32768.0 + low + 0.5) / kTwoDrawSpan * total;
    double sum = 0.0;
    int32_t last = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!(elements[i].rate > 0.0)) continue;
        sum = sum + elements[i].rate;
        last = i;
        if (sum >= target) return i;
    }
    return last;
}

int32_t ChooseFailingElement(ElementChooser chooser, const Element* elements, double total, int32_t count,
                             Random& random)
{
    if (chooser == ElementChooser::Proportional) return ChooseProportionally(elements, total, count, random);
    return ChooseInListOrder(elements, total, count, random);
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

// The fast answer to "is a path left?": neighbour masks and a witness path.
// work_connectivity stays intact for the whole run.
struct ReachabilityCheck {
    ModelState& state;
    SimulationWorkspace& work;
    int32_t jstart, jend;

    bool SetUp(const NetworkDescription& network)
    {
        work.intact_links.Build(network.connectivity);
        return work.intact_witness.Find(work.intact_links, jstart, jend);
    }
    void StartTrial()
    {
        work.links = work.intact_links;
        work.witness = work.intact_witness;
    }
    bool Failed(const Element& e)
    {
        work.links.Remove(e);
        return !work.witness.BrokenBy(e) || work.witness.Find(work.links, jstart, jend);
    }
    void Spared() {}
    void EndTrial(const NetworkDescription&) {}
};

// The reference answer: work_connectivity loses what fails and every event
// lists the paths again into path_table.
struct EnumerationCheck {
    ModelState& state;
    SimulationWorkspace& work;
    int32_t jstart, jend;

    bool SetUp(const NetworkDescription&) { return true; }
    void StartTrial() {}
    bool Failed(const Element& e)
    {
        RemoveFromMatrix(state.work_connectivity, e);
        return FindPaths(state.path_table, jstart, jend, state.work_connectivity).count > 0;
    }
    // No failure: the network is unchanged. The enumeration lists its paths again all the same.
    void Spared() { FindPaths(state.path_table, jstart, jend, state.work_connectivity); }
    void EndTrial(const NetworkDescription& network)
    {
        std::memcpy(state.work_connectivity, network.connectivity, sizeof state.work_connectivity);
        state.path_table = state.path_backup;
    }
};

template <typename Check>
class TrialRunner {
public:
    TrialRunner(ModelState& state, const NetworkDescription& network, Random& random, SimulationWorkspace& work,
                int32_t jstart, int32_t jend, ElementChooser chooser)
        : state_(state), network_(network), random_(random), work_(work), chooser_(chooser),
          check_{state, work, jstart, jend}
    {
    }

    void SetUp()
    {
        std::memset(state_.node_used, 0, sizeof state_.node_used);
        std::memset(state_.link_taken, 0, sizeof state_.link_taken);
        std::memset(work_.elements, 0, sizeof work_.elements);
        RunStartStatistics(state_);
        std::memcpy(state_.work_connectivity, network_.connectivity, sizeof state_.work_connectivity);
        state_.path_table = state_.path_backup;
        work_.element_count = BuildElementList(state_, network_, work_.link_count, work_.elements);
        work_.initial_total = work_.link_count * network_.frtie;
        for (int32_t i = 0; i < kNodeCount; ++i)
            if (state_.node_used[i] == 1) work_.initial_total = work_.initial_total + network_.jfr[i];
        std::memcpy(work_.working, work_.elements, sizeof(Element) * work_.element_count);
        work_.failed_count = 0;
        work_.event_count = 0;
        const bool check_finds_path = check_.SetUp(network_);
        // With a table that matches the network all three agree; a table handed in
        // that does not must still never let a trial fail elements it does not have.
        work_.intact_path_left = state_.path_backup[0][0] != -1 && work_.element_count > 0 && check_finds_path;
    }

    void RunTrial(int32_t j)
    {
        RestoreElements();
        check_.StartTrial();
        state_.total_rate = work_.initial_total;
        double time = 0.0;
        work_.trial_repair[j] = 0.0;
        bool path_left = work_.intact_path_left;
        while (path_left) {
            double interval = 0.0, repair_time = 0.0;
            path_left = RunEvent(interval, repair_time);
            time = time + interval;
            if (repair_time > work_.trial_repair[j]) work_.trial_repair[j] = repair_time;
        }
        work_.trial_time[j] = time;
        TrialEndStatistics(state_, time);
        check_.EndTrial(network_);
    }

private:
    // Brings the working list back to the intact one: only failed rates differ.
    void RestoreElements()
    {
        for (int32_t i = 0; i < work_.failed_count; ++i)
            work_.working[work_.failed[i]].rate = work_.elements[work_.failed[i]].rate;
        work_.failed_count = 0;
    }

    // One event: the interval, the repair time, perhaps a failure. Returns whether a path is left.
    bool RunEvent(double& interval, double& repair_time)
    {
        ++work_.event_count;
        if (!(state_.total_rate > 0.0))
            throw Exception("The failure rates are too far apart: rounding drove the total rate to 0 while a path "
                            "was left; bring the node and link rates closer together");
        interval = ExponentialDraw(random_, state_.total_rate);
        while (interval >= kLongestInterval) interval = ExponentialDraw(random_, state_.total_rate);
        repair_time = ExponentialDraw(random_, state_.repair_speed);
        if (state_.recovery == 0 || repair_time >= interval) return FailOne();
        check_.Spared();
        return true;
    }

    bool FailOne()
    {
        const int32_t index =
            ChooseFailingElement(chooser_, work_.working, state_.total_rate, work_.element_count, random_);
        Element& e = work_.working[index];
        if (e.rate != 0.0) work_.failed[work_.failed_count++] = index;
        Retire(e, state_.total_rate);
        return check_.Failed(e);
    }

    ModelState& state_;
    const NetworkDescription& network_;
    Random& random_;
    SimulationWorkspace& work_;
    ElementChooser chooser_;
    Check check_;
};

// ntests trials with the path check Check, then the run's statistics.
template <typename Check>
void SimulateWith(ModelState& state, const NetworkDescription& network, int32_t jstart, int32_t jend, int32_t ntests,
                  Random& random, SimulationWorkspace& work, ElementChooser chooser)
{
    TrialRunner<Check> runner(state, network, random, work, jstart, jend, chooser);
    runner.SetUp();
    for (int32_t j = 0; j < ntests; ++j) runner.RunTrial(j);
    RunEndStatistics(state, work.trial_time, work.trial_repair, ntests);
}

}  // namespace

void Simulate(ModelState& state, const NetworkDescription& network, int32_t jstart, int32_t jend, int32_t ntests,
              Random& random, SimulationWorkspace& work, const RunOptions& options)
{
    CheckTrialCount(ntests);
    CheckNodeNumber("The start node", jstart);
    CheckNodeNumber("The end node", jend);
    CheckElementCount(CountElements(state.path_backup, network), jstart, jend);
    if (options.check == PathCheck::Enumeration)
        SimulateWith<EnumerationCheck>(state, network, jstart, jend, ntests, random, work, options.chooser);
    else
        SimulateWith<ReachabilityCheck>(state, network, jstart, jend, ntests, random, work, options.chooser);
}

int32_t FailElement(Matrix& matrix, Element* elements, double& total, int32_t count, Random& random)
{
    if (count < 1 || count > kMaxElements) return -1;
    const int32_t index = ChooseInListOrder(elements, total, count, random);
    RemoveFromMatrix(matrix, elements[index]);
    Retire(elements[index], total);
    return index;
}

}  // namespace velmira
