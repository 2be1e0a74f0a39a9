// velmira-sweep-scale: the forward sweep's R(1), U(1) and MTTF on a grid
// corner to corner, every node and link working with probability 0.9 at
// t = 1 (rate -ln 0.9), with the time, the peak bytes and the states it took;
// with --diagram the stored diagram's build, R, U and MTTF beside it. With
// --terminals the grid's four corners, every node, or its first and last
// rows must all stay joined (K-terminal reliability) in place of the two corners.
//   velmira-sweep-scale --rows 10 --columns 10 [--threads N] [--block K] [--diagram] [--no-mttf]
//                       [--terminals corners|all|rows] [--no-replay]
//                       [--seconds S] [--gib G]  (the sweep's budget: kSweepBudget's by default)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graph/forward_sweep.h"
#include "graph/frontier_diagram.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

double Since(std::chrono::steady_clock::time_point began)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The terminals of a rows x columns grid named by which: the two opposite
// corners when empty.
std::vector<int32_t> GridTerminals(const std::string& which, int32_t rows, int32_t columns)
{
    const int32_t last = rows * columns - 1;
    std::vector<int32_t> terminals;
    if (which.empty()) return {0, last};
    if (which == "corners") return {0, columns - 1, last - columns + 1, last};
    if (which == "all")
        for (int32_t v = 0; v <= last; ++v) terminals.push_back(v);
    if (which == "rows")
        for (int32_t c = 0; c < columns; ++c) {
            terminals.push_back(c);
            terminals.push_back(last - c);
        }
    return terminals;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t rows = 10, columns = 10;
    SweepOptions options;
    bool diagram = false, mttf = true;
    FrontierBudget budget = kSweepBudget;
    std::string which;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--rows") && value) rows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--columns") && value) columns = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--threads") && value) options.threads = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--block") && value) options.block = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--diagram")) diagram = true;
        else if (!std::strcmp(argv[i], "--no-mttf")) mttf = false;
        else if (!std::strcmp(argv[i], "--no-replay")) options.replay = false;
        else if (!std::strcmp(argv[i], "--terminals") && value) which = argv[++i];
        else if (!std::strcmp(argv[i], "--seconds") && value) budget.seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--gib") && value) budget.bytes = static_cast<int64_t>(std::atof(argv[++i]) * (1 << 30));
        else {
            std::fprintf(stderr, "velmira-sweep-scale: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    const double rate = -std::log(0.9);
    const GeneralNetwork grid = Grid(rows, columns, rate, rate);
    const std::vector<int32_t> terminals = GridTerminals(which, rows, columns);
    if (terminals.size() < 2) {
        std::fprintf(stderr, "velmira-sweep-scale: --terminals takes corners, all or rows, not %s\n", which.c_str());
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    ForwardSweep sweep = which.empty() ? ForwardSweep(grid, 0, terminals[1], budget, options)
                                       : ForwardSweep(grid, terminals, budget, options);
    const SweptExact swept = sweep.Evaluate({1.0}, mttf);
    const double seconds = Since(began);
    std::printf("sweep   %d x %d  width %d  R(1) %.12f  U(1) %.12e  MTTF %.12g  %.2f s  %.0f MiB  %lld states  "
                "%d sweeps  %lld times  %lld levels replayed\n",
                rows, columns, sweep.FrontierWidth(), swept.reliability[0], swept.unreliability[0], swept.mttf,
                seconds, sweep.PeakBytes() / 1048576.0, static_cast<long long>(sweep.States()), sweep.Sweeps(),
                static_cast<long long>(sweep.Times()), static_cast<long long>(sweep.ReplayedLevels()));
    std::fflush(stdout);
    if (!diagram) return 0;
    const auto built = std::chrono::steady_clock::now();
    const FrontierDiagram d = which.empty() ? FrontierDiagram(grid, 0, terminals[1]) : FrontierDiagram(grid, terminals);
    const double build = Since(built);
    std::vector<double> values;
    const double r = d.Reliability(1.0, values), u = d.Unreliability(1.0, values);
    const double m = mttf ? d.Mttf() : 0.0;
    std::printf("diagram %d x %d  width %d  R(1) %.12f  U(1) %.12e  MTTF %.12g  %.2f s (build %.2f)  %.0f MiB  "
                "%lld nodes\n",
                rows, columns, d.FrontierWidth(), r, u, m, Since(built), build, d.BuildBytes() / 1048576.0,
                static_cast<long long>(d.DiagramSize()));
    std::printf("relative difference  R %.2e  U %.2e  MTTF %.2e\n", std::fabs(swept.reliability[0] - r) / r,
                std::fabs(swept.unreliability[0] - u) / u, mttf ? std::fabs(swept.mttf - m) / m : 0.0);
    return 0;
}
