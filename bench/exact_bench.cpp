// Benchmarks of the exact engine: the whole job of a chart (build the diagram,
// 101 curve points, the MTTF), one curve point alone, and against them the
// brute-force sum over element states, measured on 2^20 of the states and
// extrapolated to all of them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/cut_sets.h"
#include "model/elements.h"
#include "model/exact_reliability.h"
#include "model/importance.h"
#include "model/paths.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

constexpr double kTmax = 25000.0;
constexpr int32_t kMeasuredBits = 20;

void ExactJob(benchmark::State& bench, const NetworkDescription& network, int32_t start, int32_t end)
{
    int32_t size = 0, elements = 0;
    for (auto _ : bench) {
        const ExactReliability exact(network, start, end);
        for (int32_t i = 0; i <= 100; ++i) benchmark::DoNotOptimize(exact.Reliability(kTmax / 100 * i));
        benchmark::DoNotOptimize(exact.Mttf());
        size = exact.DiagramSize();
        elements = exact.ElementCount();
    }
    bench.counters["decisions"] = size;
    bench.counters["elements"] = elements;
}

void ExactPoint(benchmark::State& bench, const NetworkDescription& network, int32_t start, int32_t end)
{
    const ExactReliability exact(network, start, end);
    double t = 0.0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(exact.Reliability(t));
        t = t < kTmax ? t + kTmax / 100 : 0.0;
    }
}

// The system as bit masks: a state holds one bit per element, 1 for working.
struct StateSpace {
    int32_t elements = 0;
    int32_t start = 0, end = 0;
    std::vector<double> rates;
    uint64_t node_bit[kNodeCount] = {};  // the node's element, 0 off every path
    struct Arc {
        int32_t from, to;
        uint64_t link_bit;  // 0 for a link that is not listed
    };
    std::vector<Arc> arcs;
};

StateSpace ReadStateSpace(const NetworkDescription& network, int32_t start, int32_t end)
{
    ModelState state;
    FindPaths(state.path_table, start, end, network.connectivity);
    ElementList list{};
    int32_t links = 0;
    StateSpace s;
    s.elements = BuildElementList(state, network, links, list);
    s.start = start;
    s.end = end;
    uint64_t link_bit[kNodeCount][kNodeCount] = {};
    for (int32_t i = 0; i < s.elements; ++i) {
        s.rates.push_back(list[i].rate);
        if (list[i].kind == ElementKind::Node)
            s.node_bit[list[i].node_a] = uint64_t{1} << i;
        else
            link_bit[list[i].node_a][list[i].node_b] = uint64_t{1} << i;
    }
    for (int32_t u = 0; u < kNodeCount; ++u)
        for (int32_t v = 0; v < kNodeCount; ++v)
            if (network.connectivity[u][v] == 1 && s.node_bit[u] != 0 && s.node_bit[v] != 0)
                s.arcs.push_back({u, v, link_bit[std::max(u, v)][std::min(u, v)]});
    return s;
}

bool Works(const StateSpace& s, uint64_t state)
{
    uint32_t next[kNodeCount] = {};
    for (const StateSpace::Arc& a : s.arcs)
        if ((state & s.node_bit[a.to]) != 0 && (a.link_bit == 0 || (state & a.link_bit) != 0)) next[a.from] |= 1u << a.to;
    if ((state & s.node_bit[s.start]) == 0) return false;
    uint32_t reached = 1u << s.start, frontier = reached;
    while (frontier != 0) {
        uint32_t grown = 0;
        for (uint32_t f = frontier; f != 0; f &= f - 1) grown |= next[__builtin_ctz(f)];
        frontier = grown & ~reached;
        reached |= frontier;
    }
    return (reached >> s.end & 1) != 0;
}

// R(t) summed over the states where the first kMeasuredBits elements take every
// value and the others work; the probability of a state is read from two
// tables of products over ten elements each.
double PartialSum(const StateSpace& s, double t)
{
    const int32_t half = kMeasuredBits / 2;
    std::vector<double> low(1u << half, 1.0), high(1u << half, 1.0);
    for (uint32_t m = 0; m < (1u << half); ++m)
        for (int32_t i = 0; i < half; ++i) {
            low[m] *= (m >> i & 1) ? std::exp(-s.rates[i] * t) : -std::expm1(-s.rates[i] * t);
            high[m] *= (m >> i & 1) ? std::exp(-s.rates[half + i] * t) : -std::expm1(-s.rates[half + i] * t);
        }
    double rest = 1.0;
    for (int32_t i = kMeasuredBits; i < s.elements; ++i) rest *= std::exp(-s.rates[i] * t);
    const uint64_t others_up = (s.elements >= 64 ? ~uint64_t{0} : (uint64_t{1} << s.elements) - 1) &
                               ~((uint64_t{1} << kMeasuredBits) - 1);
    double sum = 0.0;
    for (uint64_t m = 0; m < (uint64_t{1} << kMeasuredBits); ++m)
        if (Works(s, others_up | m)) sum += low[m & ((1u << half) - 1)] * high[m >> half];
    return sum * rest;
}

void BruteForcePoint(benchmark::State& bench, const NetworkDescription& network, int32_t start, int32_t end)
{
    const StateSpace s = ReadStateSpace(network, start, end);
    for (auto _ : bench) benchmark::DoNotOptimize(PartialSum(s, 5000.0));
    const double measured = std::ldexp(1.0, kMeasuredBits);
    bench.counters["states_measured"] = measured;
    bench.counters["elements"] = s.elements;
    bench.counters["all_states_factor"] = std::ldexp(1.0, s.elements - kMeasuredBits);
}

// Every element's measures at one mission time, the diagram built beforehand:
// the part of --importance that a chart of the measures over time repeats.
void ImportancePoint(benchmark::State& bench, const NetworkDescription& network, int32_t start, int32_t end)
{
    const ExactReliability exact(network, start, end);
    const double t = exact.Mttf();
    for (auto _ : bench) benchmark::DoNotOptimize(ImportanceAt(exact, t).reliability);
    bench.counters["decisions"] = exact.DiagramSize();
}

// All that --importance adds to a run once the diagram is built: the measures
// at one time, every element's two MTTF integrals, the cut sets of order <= 3.
void ImportanceAll(benchmark::State& bench, const NetworkDescription& network, int32_t start, int32_t end)
{
    const ExactReliability exact(network, start, end);
    const double t = exact.Mttf();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ImportanceAt(exact, t).reliability);
        benchmark::DoNotOptimize(MttfSensitivities(exact).data());
        benchmark::DoNotOptimize(MinimalCutSets(exact, 3, t).listed);
    }
    bench.counters["decisions"] = exact.DiagramSize();
}

// Registered as the program starts, beside the benchmarks of velmira_bench.cpp.
bool RegisterExactBenchmarks()
{
    const NetworkDescription d = DefaultNetwork();
    const NetworkDescription w = WorstAcceptedNetwork();
    const NetworkDescription c = ClimbedNetwork();
    benchmark::RegisterBenchmark("exact_default_0_8", ExactJob, d, 0, 8)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("exact_worst_0_9", ExactJob, w, 0, 9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("exact_climbed_0_9", ExactJob, c, 0, 9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("exact_point_default_0_8", ExactPoint, d, 0, 8)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("exact_point_worst_0_9", ExactPoint, w, 0, 9)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("exact_point_climbed_0_9", ExactPoint, c, 0, 9)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("importance_default", ImportancePoint, d, 0, 8)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("importance_worst", ImportancePoint, w, 0, 9)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("importance_all_default", ImportanceAll, d, 0, 8)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("importance_all_worst", ImportanceAll, w, 0, 9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bruteforce_point_default_0_8_2^20_states", BruteForcePoint, d, 0, 8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bruteforce_point_worst_0_9_2^20_states", BruteForcePoint, w, 0, 9)
        ->Unit(benchmark::kMillisecond);
    return true;
}

const bool registered = RegisterExactBenchmarks();

}  // namespace
