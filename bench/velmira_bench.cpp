// Benchmarks of whole modeling runs on the networks that stress the trial loop,
// in both ways of testing for a path left, plus the floor that the random draws
// and logarithms of a run set. Counters: events per second and events per run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/exception.h"
#include "model/chart_series.h"
#include "model/modeling.h"
#include "model/random.h"

using namespace velmira;

namespace {

class NullSink : public ChartSink {
public:
    void ClearSeries(Series) override {}
    void SetBottomMaximum(double) override {}
    void AddPoint(Series, const SeriesPoint& p, uint32_t) override { benchmark::DoNotOptimize(p.y); }
};

// Node 0 linked to node 9 and to every node 1 to 8, which are all linked to each
// other: one path 0-9 and three elements, but ~110 000 simple paths from node 0.
NetworkDescription Cluster()
{
    NetworkDescription n = DefaultNetwork();
    std::memset(n.connectivity, 0, sizeof n.connectivity);
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < kNodeCount; ++b)
            if (a != b && (a == 0 || b == 0 || (a != 9 && b != 9))) n.connectivity[a][b] = 1;
    n.connectivity[9][0] = n.connectivity[0][9] = 1;
    return n;
}

struct Case {
    NetworkDescription network;
    int32_t start, end, trials;
    bool repair;
};

void RunCase(benchmark::State& bench, const Case& c, PathCheck check)
{
    ModelState state;
    state.jstart = c.start;
    state.jend = c.end;
    state.ntests = c.trials;
    state.recovery = c.repair ? 1 : 0;
    NullSink sink;
    const auto workspace = std::make_unique<RunWorkspace>();
    uint64_t events = 0;
    for (auto _ : bench) {
        Random random(1);
        events += RunModeling(state, c.network, random, *workspace, sink, {check}).event_count;
        benchmark::DoNotOptimize(state.Tc);
    }
    bench.counters["events_per_run"] = static_cast<double>(events) / bench.iterations();
    bench.counters["events_per_s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
    bench.counters["trials"] = c.trials;
}

void Register(const char* name, const Case& c, int32_t faithful_trials)
{
    benchmark::RegisterBenchmark((std::string(name) + "/fast").c_str(), [c](benchmark::State& s) {
        RunCase(s, c, PathCheck::Reachability);
    })->Unit(benchmark::kMillisecond);
    Case slow = c;
    slow.trials = faithful_trials;
    benchmark::RegisterBenchmark((std::string(name) + "/faithful").c_str(), [slow](benchmark::State& s) {
        RunCase(s, slow, PathCheck::Enumeration);
    })->Unit(benchmark::kMillisecond);
}

// The draws and logarithms alone of the default 6000-trial run: as many
// generator values as the run takes, and two logarithms per event.
void DrawFloor(benchmark::State& bench)
{
    ModelState state;
    NullSink sink;
    const auto workspace = std::make_unique<RunWorkspace>();
    Random random(1);
    const uint64_t logs = 2 * RunModeling(state, DefaultNetwork(), random, *workspace, sink).event_count;
    uint64_t draws = 0;
    for (Random counter(1); counter.State() != random.State(); counter.Next()) ++draws;
    for (auto _ : bench) {
        Random floor(1);
        double sum = 0.0;
        for (uint64_t i = 0; i < draws; ++i) {
            const int32_t r = floor.Next();
            if (i < logs) sum += -std::log((r + 0.00001) * (1.0 / 32767)) / 3.0;
        }
        benchmark::DoNotOptimize(sum);
    }
    bench.counters["draws"] = static_cast<double>(draws);
    bench.counters["logs"] = static_cast<double>(logs);
}

// Every pair of nodes linked: 109 601 paths between nodes 0 and 9. The run is
// refused as soon as the 145th path turns up.
void RefuseCompleteNetwork(benchmark::State& bench)
{
    NetworkDescription complete = DefaultNetwork();
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < kNodeCount; ++b) complete.connectivity[a][b] = a != b ? 1 : 0;
    ModelState state;
    state.jend = 9;
    NullSink sink;
    const auto workspace = std::make_unique<RunWorkspace>();
    Random random(1);
    for (auto _ : bench) {
        try {
            RunModeling(state, complete, random, *workspace, sink);
        } catch (const Exception&) {
            benchmark::DoNotOptimize(workspace->scratch.path_table);
        }
    }
}

void RegisterAll()
{
    const NetworkDescription d = DefaultNetwork();
    Register("default_0_8_6000_norepair", {d, 0, 8, 6000, false}, 6000);
    Register("default_0_8_20000_repair", {d, 0, 8, 20000, true}, 20000);
    Register("default_2_5_20000_repair", {d, 2, 5, 20000, true}, 20000);
    Register("cluster_0_9_20000_norepair", {Cluster(), 0, 9, 20000, false}, 2000);
    Register("cluster_0_9_20000_repair", {Cluster(), 0, 9, 20000, true}, 100);
    benchmark::RegisterBenchmark("floor_default_0_8_6000_draws_and_logs", DrawFloor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("refuse_complete_network_0_9", RefuseCompleteNetwork)->Unit(benchmark::kMicrosecond);
}

int RunAll()
{
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace

#ifdef VELMIRA_BENCH_WINDOW
void RegisterWindowBenchmark();
int RunBenchmarksInApplication(int argc, char** argv, int (*run)());
#endif

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
#ifdef VELMIRA_BENCH_WINDOW
    RegisterWindowBenchmark();
    return RunBenchmarksInApplication(argc, argv, RunAll);
#else
    return RunAll();
#endif
}
