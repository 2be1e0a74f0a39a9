// velmira-terminal-scale: the cost of the K-terminal trials on a square grid,
// as a Markdown table for docs/performance.md: all nodes as terminals, the
// four corners, and two corners beside the two-terminal trials, every node
// (rate 1E-4) and link (2E-4) failing.
//   velmira-terminal-scale [--side N] [--trials N] [--threads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/terminal_trials.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

// A benchmark case: name fills the first column of its table row, and run performs the whole batch
// of trials and returns the times those trials drew.
struct Case {
    std::string name;
    std::function<TrialTimes()> run;
};

// Times one case and prints its Markdown row: trials, total seconds, microseconds per trial,
// nanoseconds per link and trial, and the mean of the returned times. For example, 10000 trials
// taking 2.0 s on 20000 links give 200 us per trial and 10.00 ns per link and trial.
void Row(const Case& c, int64_t links, int64_t trials)
{
    const auto begin = std::chrono::steady_clock::now();
    const TrialTimes times = c.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    double sum = 0.0;
    for (const double t : times.times) sum += t;
    // The last column averages over however many times the run returned, not over trials.
    std::printf("| %s | %lld | %.1f | %.1f | %.2f | %.1f |\n", c.name.c_str(), static_cast<long long>(trials),
                seconds, seconds / double(trials) * 1e6, seconds / double(trials) / double(links) * 1e9,
                sum / double(times.times.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t side = 100, threads = 2;
    int64_t trials = 10000;
    // Flags are read in pairs, so a flag with nothing after it is ignored, and so is an unknown
    // flag; atoi and atoll give 0 for text that is not a number.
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
    std::vector<int32_t> all(static_cast<size_t>(index.node_count));
    for (int32_t v = 0; v < index.node_count; ++v) all[size_t(v)] = v;
    // With side 100 and row-major numbering, these are nodes 0, 99, 9900 and 9999.
    const std::vector<int32_t> corners{0, side - 1, last - (side - 1), last};
    const TrialRange range{0, trials};
    // Each lambda captures index, all, corners, range and control by reference; all of them are
    // locals of main and outlive the loop that runs the cases.
    const std::vector<Case> cases{
        {"all " + std::to_string(index.node_count) + " nodes",
         [&] { return RunTerminalTrials(index, all, 1, range, control); }},
        {"4 corners", [&] { return RunTerminalTrials(index, corners, 1, range, control); }},
        {"2 corners, K-terminal", [&] { return RunTerminalTrials(index, {0, last}, 1, range, control); }},
        {"2 corners, two-terminal trials", [&] { return RunTrials(index, 0, last, 1, range, control); }},
    };
    std::printf("%d x %d grid, %d links, %d threads\n\n", side, side, index.link_count, threads);
    std::printf("| terminals | trials | seconds | us/trial | ns per link and trial | mean time to failure |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    // The cases run one after another in the order listed, each over the same trial range.
    for (const Case& c : cases) Row(c, index.link_count, trials);
    return 0;
}
