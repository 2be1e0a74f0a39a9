// velmira-frontier-scale: the frontier diagram's build time and size against
// the side of a square grid, corner to corner, every node and link failing
// and with perfect nodes, as a Markdown table and, with --plot FILE, a plot
// of both on a log scale. --max-side N (default 10) and --max-perfect N
// (default 12) bound the sides. --mttf N,N,... instead times the MTTF of
// those grids (every element failing) one pass a time and a block a pass.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "graph/frontier_diagram.h"
#include "tests/core/single_time_mttf.h"
#include "tests/graph/frontier_fixtures.h"

#ifdef VELMIRA_SCALE_PLOT
#include "bench/log_plot.h"
#endif

using namespace velmira;

namespace {

template <typename Work>
double Seconds(const Work& work, double& value)
{
    const auto began = std::chrono::steady_clock::now();
    value = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The MTTF of each n x n grid corner to corner, every node and link failing,
// one pass over the diagram a time (as it was integrated before the block
// passes) and as FrontierDiagram::Mttf gives it now.
int MttfTable(const char* sides)
{
    std::printf("| grid | diagram nodes | build s | MTTF s, a pass a time | MTTF s, a block a pass | MTTF | same bits |\n"
                "|---|---:|---:|---:|---:|---:|---|\n");
    std::stringstream list(sides);
    std::string side;
    while (std::getline(list, side, ',')) {
        const int32_t n = std::atoi(side.c_str());
        const FrontierDiagram d(Grid(n, n, 1e-5, 2e-5), 0, n * n - 1);
        double single = 0.0, blocked = 0.0;
        const double single_s = Seconds([&] { return SingleTimeMttf(d.Diagram(), d.LeastPathRate()); }, single);
        const double blocked_s = Seconds([&] { return d.Mttf(); }, blocked);
        std::printf("| %d x %d | %lld | %.3g | %.3g | %.3g | %.17g | %s |\n", n, n,
                    static_cast<long long>(d.DiagramSize()), d.BuildSeconds(), single_s, blocked_s, blocked,
                    single == blocked ? "yes" : "no");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--mttf")) return MttfTable(argv[i + 1]);
    int32_t max_side = 10, max_perfect = 12;
    const char* plot = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--max-side")) max_side = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--max-perfect")) max_perfect = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--plot")) plot = argv[i + 1];
    }
    std::printf("| grid | nodes fail | links | width | diagram nodes | build s | MiB |\n|---|---|---:|---:|---:|---:|---:|\n");
#ifdef VELMIRA_SCALE_PLOT
    std::vector<PlotSeries> series = {{"seconds, every element failing", QColor(40, 90, 200), false, {}, {}},
                                      {"seconds, perfect nodes", QColor(40, 90, 200), true, {}, {}},
                                      {"diagram nodes / 1E6, every element failing", QColor(200, 90, 0), false, {}, {}},
                                      {"diagram nodes / 1E6, perfect nodes", QColor(200, 90, 0), true, {}, {}}};
#endif
    for (int perfect = 0; perfect < 2; ++perfect)
        for (int32_t n = 4; n <= (perfect ? max_perfect : max_side); ++n) {
            const GeneralNetwork grid = Grid(n, n, perfect ? 0.0 : 1e-5, 2e-5);
            const FrontierDiagram d(grid, 0, n * n - 1);
            std::printf("| %d x %d | %s | %zu | %d | %lld | %.3g | %.1f |\n", n, n, perfect ? "no" : "yes",
                        grid.links.size(), d.FrontierWidth(), static_cast<long long>(d.DiagramSize()),
                        d.BuildSeconds(), d.BuildBytes() / 1048576.0);
            std::fflush(stdout);
#ifdef VELMIRA_SCALE_PLOT
            series[size_t(perfect)].x.push_back(n);
            series[size_t(perfect)].y.push_back(d.BuildSeconds());
            series[size_t(2 + perfect)].x.push_back(n);
            series[size_t(2 + perfect)].y.push_back(double(d.DiagramSize()) / 1e6);
#endif
        }
#ifdef VELMIRA_SCALE_PLOT
    if (plot) SaveLogPlot(plot, series, "grid side n (n x n nodes)", "seconds to build; diagram nodes / 1E6", false,
                          Qt::AlignBottom | Qt::AlignRight);
#else
    if (plot) std::fprintf(stderr, "this build has no chart: no plot\n");
#endif
    return 0;
}
