// velmira-rare-events: the rare-event estimators of U(t) against the crude
// trials, as a Markdown table: for each network and element unreliability q
// at the mission time, each estimator's U, the relative half-width of its
// 95 % interval, and its work-normalized relative variance (the variance of
// one sample over U^2, times the element steps a sample costs: the smaller,
// the less work for a given error), beside the exact U where the diagram
// is small. --samples N (default 100000), --threads N (default 2),
// --big-samples N for the 20 x 20 grid (default 2000).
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
#include "graph/unreliability_estimate.h"
#include "tests/graph/frontier_fixtures.h"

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

void Row(const std::string& name, const GeneralNetwork& network, int32_t end, double q, int64_t samples,
         int32_t threads, bool exact)
{
    const double t = -std::log1p(-q);  // a rate of 1 has failed with probability q by t
    std::optional<double> exact_u;
    if (exact) exact_u = DiagramImportanceAt(FrontierDiagram(network, 0, end).Diagram(), t).unreliability;
    const GraphIndex index = GraphIndex::Of(network);
    MonteCarloControl control;
    control.threads = threads;
    auto start = std::chrono::steady_clock::now();
    const TrialTimes trials = RunTrials(index, 0, end, 1, {0, samples}, control);
    const double trial_seconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    const RareEventSamples rare = RunRareEvents(index, 0, end, 1, {0, samples}, {t}, control);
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
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int64_t samples = 100000, big = 2000;
    int32_t threads = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--samples")) samples = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--big-samples")) big = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
    }
    std::printf("| network | q | samples | exact U | estimator | U | rel. half-width | WNRV | exact inside | s (all estimators but crude) |\n"
                "|---|---:|---:|---:|---|---:|---:|---:|---|---:|\n");
    for (double q : {1e-3, 1e-6}) Row("dodecahedron", Dodecahedron(0.0, 1.0), 5, q, samples, threads, true);
    for (double q : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) Row("grid 6x6", Grid(6, 6, 0.0, 1.0), 35, q, samples, threads, true);
    for (double q : {1e-2, 1e-4, 1e-6}) Row("grid 5x5, nodes too", Mixed(5), 24, q, samples, threads, true);
    for (double q : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) Row("grid 20x20", Grid(20, 20, 0.0, 1.0), 399, q, big, threads, false);
    return 0;
}
