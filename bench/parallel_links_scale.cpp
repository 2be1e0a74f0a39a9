// velmira-parallel-links: what each stage of a run costs on networks with
// very many links between the same nodes or at one node, as Markdown tables
// for docs/robustness.md: two nodes joined by N parallel links (the link
// rates spread over 1E-3 to 2E-3, the nodes at 1E-6), the same with a node
// between two such bundles, and a star of N leaves between two of its
// leaves. Per network the reduction, the exact values on the reduction
// (diagram and MTTF, the importance of every original element), the whole
// network's diagram, its MTTF and its importance (as --no-reduce has them),
// the window's findings on it (cut sets up to order 3; the MTTF effects up to
// their limit of variables), the trials on the reduction and the rare-event
// estimators on the merged parallel links at two mission times.
//   velmira-parallel-links [--max N] [--trials N] [--threads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/network_document.h"
#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "graph/graph_index.h"
#include "graph/network_reduction.h"
#include "graph/parallel_links.h"
#include "graph/rare_event_run.h"
#include "graph/reduced_diagram.h"
#include "graph/reduced_importance.h"
#include "graph/reduced_trials.h"
#include "graph/unreliability_estimate.h"

using namespace velmira;

namespace {

double Seconds(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

GeneralNode Node(const std::string& id, double rate) { return GeneralNode{id, rate, {}, {}, {}, 0.0}; }

double LinkRate(int64_t i) { return 1e-3 * (1.0 + double(i % 1009) / 1009.0); }

GeneralNetwork Bundle(int64_t links)
{
    GeneralNetwork n;
    n.nodes = {Node("a", 1e-6), Node("b", 1e-6)};
    for (int64_t i = 0; i < links; ++i) n.links.push_back(GeneralLink{0, 1, LinkRate(i), false, 0.0});
    return n;
}

// a - m and m - b, each of links / 2 parallel links.
GeneralNetwork Bundles(int64_t links)
{
    GeneralNetwork n;
    n.nodes = {Node("a", 1e-6), Node("m", 1e-6), Node("b", 1e-6)};
    for (int64_t i = 0; i < links; ++i)
        n.links.push_back(GeneralLink{i % 2 == 0 ? 0 : 1, i % 2 == 0 ? 1 : 2, LinkRate(i), false, 0.0});
    return n;
}

// A centre and its leaves; the run joins the first two leaves.
GeneralNetwork Star(int64_t leaves)
{
    GeneralNetwork n;
    n.nodes.push_back(Node("c", 1e-6));
    for (int64_t i = 0; i < leaves; ++i) {
        n.nodes.push_back(Node("l" + std::to_string(i), 1e-5));
        n.links.push_back(GeneralLink{0, static_cast<int32_t>(i + 1), LinkRate(i), false, 0.0});
    }
    return n;
}

struct Shape {
    const char* name;
    std::function<GeneralNetwork(int64_t)> make;
    const char* start;
    const char* end;
};

void Row(const Shape& shape, int64_t size, int64_t trials, int32_t threads)
{
    const GeneralNetwork network = shape.make(size);
    const int32_t start = network.FindNode(shape.start), end = network.FindNode(shape.end);
    MonteCarloControl control;
    control.threads = threads;
    const double t = 1000.0;

    NetworkReduction reduction;
    const double reduce = Seconds([&] { reduction = ReduceNetwork(network, start, end); });
    std::unique_ptr<FrontierDiagram> reduced;
    double reduced_exact = 0.0, reduced_importance = 0.0;
    if (reduction.reduced) {
        reduced_exact = Seconds([&] {
            reduced = BuildReducedDiagram(reduction);
            reduced->Mttf();
        });
        reduced_importance = Seconds([&] { ReducedImportanceAt(*reduced, reduction, network, t); });
    }
    NetworkDocument document(network, shape.name);
    document.SetPair(shape.start, shape.end);
    const double whole_build = Seconds([&] { document.ExactDiagram(); });
    const double whole_mttf = Seconds([&] { document.ExactMttf(); });
    const double whole_importance = Seconds([&] { FrontierImportanceAt(document.ExactDiagram(), t); });
    const double findings = Seconds([&] { document.FindingsAt(t, 3); });

    const GraphIndex index = GraphIndex::Of(network);
    TrialTimes times;
    const double run = Seconds([&] {
        times = reduction.reduced ? RunReducedTrials(reduction, 1, {0, trials}, control)
                                  : RunTrials(index, start, end, 1, {0, trials}, control);
    });
    const ParallelLinks parallel = MergeParallelLinks(network, ReducedLinksOnPaths(network, start, end));
    RareEventOptions options;
    options.parallel = &parallel;
    RareEventSamples samples;
    const double rare =
        Seconds([&] { samples = RunRareEvents(index, start, end, 1, {0, trials}, {100.0, t}, control, options); });
    const RareEventSummary summary = SummarizeRareEvents(times.times, samples);

    std::printf("| %s | %lld | %.1f ms | %.2f s | %.2f s | %.2f s | %.2f s | %.2f s | %.2f s | %.2f s | %.2f s | "
                "%.3e (%s) |\n",
                shape.name, static_cast<long long>(size), reduce * 1e3, reduced_exact, reduced_importance,
                whole_build, whole_mttf, whole_importance, findings, run, rare, summary.chosen.back().U,
                EstimatorName(summary.chosen.back().estimator).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int64_t most = 1000000, trials = 1000;
    int32_t threads = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--max")) most = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--trials")) trials = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
    }
    const std::vector<Shape> shapes = {{"parallel links", Bundle, "a", "b"},
                                       {"two bundles in series", Bundles, "a", "b"},
                                       {"star", Star, "l0", "l1"}};
    std::printf("| network | N | reduction | exact reduced | importance reduced | whole diagram | whole MTTF | "
                "whole importance | findings | %lld trials | rare events | U(1000) |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n",
                static_cast<long long>(trials));
    for (const Shape& shape : shapes)
        for (int64_t size : {int64_t{10000}, int64_t{64000}, int64_t{1000000}})
            if (size <= most) Row(shape, size, trials, threads);
    return 0;
}
