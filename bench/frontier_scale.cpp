// velmira-frontier-scale: the frontier diagram's build time and size against
// the side of a square grid, corner to corner, every node and link failing
// and with perfect nodes, as a Markdown table and, with --plot FILE, a plot
// of both on a log scale. --max-side N (default 10) and --max-perfect N
// (default 12) bound the sides.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graph/frontier_diagram.h"
#include "tests/graph/frontier_fixtures.h"

#ifdef VELMIRA_SCALE_PLOT
#include "bench/log_plot.h"
#endif

using namespace velmira;

int main(int argc, char** argv)
{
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
