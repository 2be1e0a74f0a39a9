// velmira-rare-events: the rare-event estimators of U(t) against the crude
// trials, as a Markdown table: for each network and element unreliability q
// at the mission time, each estimator's U, the relative half-width of its
// 95 % interval, and its work-normalized relative variance (the variance of
// one sample over U^2, times the element steps a sample costs: the smaller,
// the less work for a given error), beside the exact U where the diagram
// is small. --samples N (default 100000), --threads N (default 2),
// --big-samples N for the 20 x 20 grid (default 2000), --plot FILE for the
// log-log plot of the work-normalized relative variance against q;
// --all-terminal 1 makes every node a terminal in place of the corners.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "core/decision_diagram.h"
#include "graph/frontier_diagram.h"
#include "graph/rare_event_run.h"
#include "graph/terminal_trials.h"
#include "graph/unreliability_estimate.h"
#include "tests/graph/frontier_fixtures.h"
#ifdef VELMIRA_SCALE_PLOT
#include "bench/log_plot.h"
#endif

using namespace velmira;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Nodes failing at a fifth of the links' rates, every rate spread over a factor of 5.
GeneralNetwork Mixed(int32_t side)
{
    GeneralNetwork network = Grid(side, side, 0.0, 1.0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> spread(0.45, 2.2);
    for (GeneralNode& node : network.nodes) node.rate = 0.2 * spread(rng);
    for (GeneralLink& link : network.links) link.rate = spread(rng);
    return network;
}

// Per network and estimator, q and the work-normalized relative variance, for the plot.
struct Curve {
    std::string name;
    std::vector<double> q, wnrv;
};
std::vector<Curve> curves;

void Keep(const std::string& name, double q, double wnrv)
{
    if (!(wnrv > 0.0) || !std::isfinite(wnrv)) return;
    for (Curve& c : curves)
        if (c.name == name) {
            c.q.push_back(q);
            c.wnrv.push_back(wnrv);
            return;
        }
    curves.push_back({name, {q}, {wnrv}});
}

bool all_terminal = false;  // every node a terminal, in place of 0 and end

std::vector<int32_t> AllNodes(const GeneralNetwork& network)
{
    std::vector<int32_t> nodes;
    for (int32_t v = 0; v < static_cast<int32_t>(network.nodes.size()); ++v) nodes.push_back(v);
    return nodes;
}

void Row(const std::string& name, const GeneralNetwork& network, int32_t end, double q, int64_t samples,
         int32_t threads, bool exact)
{
    const double t = -std::log1p(-q);  // a rate of 1 has failed with probability q by t
    const std::vector<int32_t> terminals = all_terminal ? AllNodes(network) : std::vector<int32_t>{0, end};
    std::optional<double> exact_u;
    if (exact) exact_u = DiagramImportanceAt(FrontierDiagram(network, terminals).Diagram(), t).unreliability;
    const GraphIndex index = GraphIndex::Of(network);
    MonteCarloControl control;
    control.threads = threads;
    auto start = std::chrono::steady_clock::now();
    const TrialTimes trials = all_terminal ? RunTerminalTrials(index, terminals, 1, {0, samples}, control)
                                           : RunTrials(index, 0, end, 1, {0, samples}, control);
    const double trial_seconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    const RareEventSamples rare = all_terminal ? RunRareEvents(index, terminals, 1, {0, samples}, {t}, control)
                                               : RunRareEvents(index, 0, end, 1, {0, samples}, {t}, control);
    const double rare_seconds = Seconds(start);
    const RareEventSummary summary = SummarizeRareEvents(trials.times, rare);
    char exact_text[32] = "";
    if (exact_u) std::snprintf(exact_text, sizeof exact_text, "%.4e", *exact_u);
    for (const UnreliabilityEstimate& e : summary.all[0]) {
        const bool inside = exact_u && e.ci95.low <= *exact_u && *exact_u <= e.ci95.high;
        std::printf("| %s | %.0e | %lld | %s | %s | %.4e | %.3g | %.3g | %s | %.2f |\n", name.c_str(), q,
                    static_cast<long long>(samples), exact_text, EstimatorName(e.estimator).c_str(), e.U,
                    e.relative_error, e.relative_variance * e.work,
                    exact_u ? (inside ? "yes" : "no") : "", e.estimator == Estimator::Crude ? trial_seconds : rare_seconds);
        // An interval wider than U itself leaves no variance to trust (the
        // permutation estimate on the 20 x 20 grid): such points stay off the plot.
        if (e.relative_error <= 1.0) Keep(name + ", " + EstimatorName(e.estimator), q, e.relative_variance * e.work);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int64_t samples = 100000, big = 2000;
    int32_t threads = 2;
    const char* plot = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--plot")) plot = argv[i + 1];
        if (!std::strcmp(argv[i], "--samples")) samples = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--big-samples")) big = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--all-terminal")) all_terminal = std::atoi(argv[i + 1]) != 0;
    }
    std::printf("| network | q | samples | exact U | estimator | U | rel. half-width | WNRV | exact inside | s (all estimators but crude) |\n"
                "|---|---:|---:|---:|---|---:|---:|---:|---|---:|\n");
    for (double q : {1e-3, 1e-6}) Row("dodecahedron", Dodecahedron(0.0, 1.0), 5, q, samples, threads, true);
    for (double q : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) Row("grid 6x6", Grid(6, 6, 0.0, 1.0), 35, q, samples, threads, true);
    for (double q : {1e-2, 1e-4, 1e-6}) Row("grid 5x5, nodes too", Mixed(5), 24, q, samples, threads, true);
    if (big > 0)
        for (double q : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6})
            Row("grid 20x20", Grid(20, 20, 0.0, 1.0), 399, q, big, threads, false);
#ifdef VELMIRA_SCALE_PLOT
    const QColor colours[] = {QColor(40, 90, 200), QColor(200, 90, 0), QColor(30, 150, 60), QColor(150, 40, 160)};
    std::vector<PlotSeries> series;
    std::vector<std::string> networks;
    for (const Curve& c : curves) {
        const std::string network = c.name.substr(0, c.name.rfind(", "));
        if (std::find(networks.begin(), networks.end(), network) == networks.end()) networks.push_back(network);
        const size_t colour = size_t(std::find(networks.begin(), networks.end(), network) - networks.begin()) % 4;
        const bool dashed = c.name.find("turnip") == std::string::npos;
        if (c.name.find("crude") != std::string::npos) continue;  // no failure seen: no variance to plot
        series.push_back({c.name, colours[colour], dashed, c.q, c.wnrv});
    }
    if (plot)
        SaveLogPlot(plot, series, "element unreliability q at the mission time",
                    "relative variance x steps per sample", true, Qt::AlignTop | Qt::AlignLeft, true);
#else
    if (plot) std::fprintf(stderr, "this build has no chart: no plot\n");
#endif
    return 0;
}
