// Benchmarks of the frontier diagram of general networks: the n x n grid
// corner to corner (every node and link failing, then with perfect nodes),
// the grid in each link order, the dodecahedron, K_n, the largest ten-node
// diagrams, and a planar network of 200 links. Each builds its diagram once
// per iteration (the time measured) and reports beside it the diagram's
// size, its sweep, the frontier's width, the peak bytes, one R(t), one
// 1 - R(t), the importance measures at one time and the MTTF. A network past the default budget is reported as an error naming the
// limit, not measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

// Rates that keep R(t) well inside (0, 1) at the time evaluated, whatever the size.
constexpr double kNodeRate = 1e-5;
constexpr double kLinkRate = 2e-5;
constexpr double kTime = 5000.0;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The evaluations after the timed builds: R(t) and 1 - R(t) as a caller
// looping over t does them (its values vector kept), the importance measures
// at one time (their vectors new, as FrontierImportanceAt makes them), and
// the MTTF's quadrature.
void Report(benchmark::State& bench, const FrontierDiagram& d, bool mttf)
{
    std::vector<double> values;
    d.Reliability(kTime, values);  // maps the vector's pages once
    const auto began = std::chrono::steady_clock::now();
    constexpr int32_t kPoints = 5;
    for (int32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(d.Reliability(kTime * (1 + i), values));
    bench.counters["eval_ms"] = Seconds(began) / kPoints * 1e3;
    const auto u_began = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(d.Unreliability(kTime * (1 + i), values));
    bench.counters["u_eval_ms"] = Seconds(u_began) / kPoints * 1e3;
    const auto importance_began = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(FrontierImportanceAt(d, kTime));
    bench.counters["importance_ms"] = Seconds(importance_began) * 1e3;
    if (mttf) {
        const auto mttf_began = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(d.Mttf());
        bench.counters["mttf_s"] = Seconds(mttf_began);
    }
    bench.counters["nodes"] = static_cast<double>(d.DiagramSize());
    bench.counters["sweep"] = static_cast<double>(d.SweepNodes());
    bench.counters["width"] = d.FrontierWidth();
    bench.counters["MiB"] = static_cast<double>(d.BuildBytes()) / (1 << 20);
    bench.counters["build_s"] = d.BuildSeconds();
}

void Build(benchmark::State& bench, const GeneralNetwork& network, int32_t start, int32_t end, FrontierOrder order,
           bool mttf)
{
    std::unique_ptr<FrontierDiagram> diagram;
    for (auto _ : bench) {
        diagram.reset();
        try {
            diagram = std::make_unique<FrontierDiagram>(network, start, end, kFrontierBudget, order);
        } catch (const Exception& e) {
            bench.SkipWithError(e.what());
            return;
        }
    }
    bench.counters["links"] = static_cast<double>(network.links.size());
    Report(bench, *diagram, mttf);
}

void Register(const std::string& name, const GeneralNetwork& network, int32_t start, int32_t end,
              FrontierOrder order = FrontierOrder::Narrowest, bool mttf = true)
{
    benchmark::RegisterBenchmark(name.c_str(), Build, network, start, end, order, mttf)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

void RegisterAll()
{
    for (int32_t n : {4, 6, 8, 10, 11, 12})
        Register("grid/" + std::to_string(n), Grid(n, n, kNodeRate, kLinkRate), 0, n * n - 1);
    for (int32_t n : {4, 6, 8, 10, 12, 13, 14})
        Register("grid_perfect_nodes/" + std::to_string(n), Grid(n, n, 0.0, kLinkRate), 0, n * n - 1);
    const struct {
        const char* name;
        FrontierOrder order;
    } orders[] = {{"breadth_first", FrontierOrder::BreadthFirst},
                  {"greedy", FrontierOrder::Greedy},
                  {"as_given", FrontierOrder::AsGiven}};
    // The grid's own links, then shuffled: breadth first follows the order it
    // is given its neighbours in, the greedy order less so.
    // (Shuffled, the links in their own order pass the 4 GiB of the budget.)
    GeneralNetwork shuffled = Grid(8, 8, kNodeRate, kLinkRate);
    std::mt19937 rng(1);
    for (int32_t round = 0; round < 4; ++round) std::shuffle(shuffled.links.begin(), shuffled.links.end(), rng);
    for (const auto& o : orders) {
        for (int32_t n : {8, 10})
            Register(std::string("grid_order/") + o.name + "/" + std::to_string(n), Grid(n, n, kNodeRate, kLinkRate), 0,
                     n * n - 1, o.order, false);
        if (o.order != FrontierOrder::AsGiven)
            Register(std::string("grid_order/shuffled/") + o.name + "/8", shuffled, 0, 63, o.order, false);
    }
    Register("dodecahedron", Dodecahedron(kNodeRate, kLinkRate), 0, 5);
    for (int32_t n : {6, 8, 10, 11, 12, 13, 14})
        Register("complete/" + std::to_string(n), Complete(n, kNodeRate, kLinkRate), 0, 1);
    // The largest ten-node diagrams known, through the reachability states.
    Register("ten_node/worst_accepted", FromTenNodeNetwork(WorstAcceptedNetwork()), 0, 9);
    Register("ten_node/climbed", FromTenNodeNetwork(ClimbedNetwork()), 0, 9);
    // 9 x 10 nodes: 161 grid links and 39 diagonals.
    Register("planar_200_links", GridWithDiagonals(9, 10, 39, 2024, kNodeRate, kLinkRate), 0, 89);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
