// velmira-service-scale: the cost of the service trials on a square grid, as
// a Markdown table for docs/performance.md: every node a consumer of a corner
// and of the centre, the other three corners, and one corner beside the
// two-terminal trials of the same pair, every node (rate 1E-4) and link
// (2E-4) failing, counted at t = 1000.
//   velmira-service-scale [--side N] [--trials N] [--threads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/service_summary.h"
#include "graph/service_trials.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

// A row label and the run that yields its count joined at t = 1000.
struct Case {
    std::string name;
    std::function<double()> run;  // E[N(1000)]
};

// Times one call of the case and prints seconds, microseconds per trial and nanoseconds per link
// and trial: 2 s over 2000 trials on 19800 links prints 1000 us and about 50.5 ns.
void Row(const Case& c, int64_t links, int64_t trials)
{
    const auto begin = std::chrono::steady_clock::now();
    const double joined = c.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("| %s | %lld | %.1f | %.1f | %.2f | %.2f |\n", c.name.c_str(), static_cast<long long>(trials), seconds,
                seconds / double(trials) * 1e6, seconds / double(trials) / double(links) * 1e9, joined);
}

// Every node index from 0 to nodes - 1 in ascending order except the source.
std::vector<int32_t> AllBut(int32_t nodes, int32_t source)
{
    std::vector<int32_t> consumers;
    for (int32_t v = 0; v < nodes; ++v)
        if (v != source) consumers.push_back(v);
    return consumers;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t side = 100, threads = 2;
    int64_t trials = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--side")) side = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--trials")) trials = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
    }
    const GeneralNetwork grid = Grid(side, side, 1e-4, 2e-4);
    const GraphIndex index = GraphIndex::Of(grid);
    MonteCarloControl control;
    control.threads = threads;
    const int32_t last = index.node_count - 1;
    // (side / 2) * side + side / 2: 5050 for a side of 100.
    const int32_t centre = (side / 2) * side + side / 2;
    const TrialRange range{0, trials};
    const std::vector<double> times{1000.0};
    // Each case's run keeps index, times and control by reference, all living in main until it
    // returns, and range, source and consumers by value, so each case owns its consumer list.
    const auto service = [&](int32_t source, std::vector<int32_t> consumers) {
        return [&index, &times, &control, range, source, consumers] {
            return SummarizeService(RunServiceTrials(index, source, consumers, times, 1, range, control))
                .expected_joined[0];
        };
    };
    const std::vector<Case> cases{
        {"all " + std::to_string(last) + " others of a corner", service(0, AllBut(index.node_count, 0))},
        {"all " + std::to_string(last) + " others of the centre", service(centre, AllBut(index.node_count, centre))},
        {"the 3 other corners of a corner", service(0, {side - 1, last - (side - 1), last})},
        {"the opposite corner", service(0, {last})},
        {"the opposite corner, two-terminal trials",
         [&] {
             // The two-terminal baseline: the share of trials whose time is past 1000, the pair
             // still joined then, comparable with the single-consumer service row.
             const TrialTimes pair = RunTrials(index, 0, last, 1, range, control);
             double joined = 0.0;
             // Strictly greater: a trial whose time is exactly 1000 counts as not joined.
             for (const double t : pair.times) joined += t > 1000.0 ? 1.0 : 0.0;
             return joined / double(pair.times.size());
         }},
    };
    std::printf("%d x %d grid, %d links, %d threads\n\n", side, side, index.link_count, threads);
    std::printf("| consumers | trials | seconds | us/trial | ns per link and trial | E[N(1000)] |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    // Every case is timed with the same trial count and link count, so its per-link column
    // compares directly with the others.
    for (const Case& c : cases) Row(c, index.link_count, trials);
    return 0;
}
