// velmira-scale: the cost of the general Monte Carlo against the size of the
// network, as a Markdown table for docs/performance.md: square grids corner to
// corner and random graphs of 10^2 to 10^6 links, every node and link failing,
// on one thread and on every core; the bytes the run holds per link; and,
// with --plot FILE, the cost per trial against the links on log-log axes.
// --threads N puts N threads in the second column instead of every core;
// --min-links, --trials and --family narrow the table to the rows in question.
//   velmira-scale [--min-links N] [--max-links N] [--trials N] [--threads N] [--family grid|random] [--plot FILE]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graph/bottleneck_union.h"
#include "graph/general_monte_carlo.h"
#include "graph/trial_summary.h"
#include "tests/graph/frontier_fixtures.h"

#ifdef VELMIRA_SCALE_PLOT
#include "bench/log_plot.h"
#endif

using namespace velmira;

namespace {

// links / 2 nodes: a path through all of them, so they are joined, and the
// rest of the links between random pairs (mean degree 4); rates of their own.
GeneralNetwork RandomOf(int64_t links)
{
    std::mt19937_64 rng(links);
    std::uniform_real_distribution<double> rate(0.5e-4, 2e-4);
    const int32_t nodes = static_cast<int32_t>(links / 2);
    std::uniform_int_distribution<int32_t> node(0, nodes - 1);
    GeneralNetworkBuilder b;
    for (int32_t v = 0; v < nodes; ++v) b.AddNode(std::to_string(v), rate(rng), "node");
    for (int32_t v = 0; v + 1 < nodes; ++v) b.AddLink(v, v + 1, rate(rng), "link");
    for (int64_t extra = links - (nodes - 1); extra > 0;) {
        const int32_t u = node(rng), w = node(rng);
        if (u == w) continue;
        b.AddLink(u, w, rate(rng), "link");
        --extra;
    }
    return b.Finish();
}

struct Row {
    std::string family;
    int64_t nodes, links, trials;
    double one_thread_us, all_threads_us;  // per trial
    double bytes_per_link;
    double mean;
};

double SecondsOf(const GraphIndex& index, int32_t end, int64_t trials, int32_t threads, double& mean)
{
    MonteCarloControl control;
    control.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    const TrialTimes times = RunTrials(index, 0, end, 1, {0, trials}, control);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    mean = Summarize(times.times, {}).Tc;
    return seconds;
}

// What a run holds for the network: the index, and per thread the lifetimes
// and the union-find's arrays (as their sizes give them: the ends, the worths,
// the lists above the bound (by their ends), below it and of a stage, the buckets of the links
// below, the placed links, the bucket starts, the sets).
double BytesPerLink(const GraphIndex& index, int32_t threads)
{
    const double n = index.node_count, m = index.link_count;
    const double shared = 8.0 * (n + 1) + 8.0 * index.arcs.size() + 8.0 * (n + m);
    // With few rates a thread holds the elements' words and rate classes instead of their lifetimes.
    const bool words = BottleneckUnion(index).TakesWords();
    const double lives = words ? 5.0 * (n + m) : 8.0 * (n + m);
    const double per_thread = lives + 8.0 * m + 8.0 * m + 16.0 * m + 4.0 * m + 16.0 * m + 4.0 * (m + 2) + 4.0 * n;
    return (shared + threads * per_thread) / m;
}

Row Measure(const std::string& family, const GeneralNetwork& network, int64_t trials, int32_t threads)
{
    const GraphIndex index = GraphIndex::Of(network);
    const int32_t end = index.node_count - 1;
    Row row{family, index.node_count, index.link_count, trials, 0, 0, 0, 0};
    double mean_one = 0, mean_all = 0;
    row.one_thread_us = SecondsOf(index, end, trials, 1, mean_one) / trials * 1e6;
    row.all_threads_us = SecondsOf(index, end, trials, threads, mean_all) / trials * 1e6;
    if (mean_one != mean_all) std::fprintf(stderr, "the thread count changed the mean: %.17g %.17g\n", mean_one, mean_all);
    row.mean = mean_all;
    row.bytes_per_link = BytesPerLink(index, ThreadCount(threads));
    return row;
}

#ifdef VELMIRA_SCALE_PLOT
void Plot(const std::vector<Row>& rows, int32_t threads, const char* path)
{
    std::vector<PlotSeries> series;
    for (const char* family : {"grid", "random"})
        for (bool all : {false, true}) {
            PlotSeries line{std::string(family) + (all ? ", " + std::to_string(threads) + " threads" : ", 1 thread"),
                            family[0] == 'g' ? QColor(40, 90, 200) : QColor(200, 90, 0), all, {}, {}};
            for (const Row& r : rows)
                if (r.family == family) {
                    line.x.push_back(double(r.links));
                    line.y.push_back((all ? r.all_threads_us : r.one_thread_us) * 1e-6);
                }
            series.push_back(line);
        }
    SaveLogPlot(path, series, "links", "seconds per trial", true);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    int64_t min_links = 100, max_links = 1000000, fixed_trials = 0;
    int32_t threads = 0;
    std::string only;
    const char* plot = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--min-links")) min_links = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--max-links")) max_links = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--trials")) fixed_trials = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--family")) only = argv[i + 1];
        if (!std::strcmp(argv[i], "--plot")) plot = argv[i + 1];
    }
    std::vector<Row> rows;
    // Trials so that every size takes a few seconds: about 10^8 link visits a run.
    for (int64_t links = 100; links <= max_links; links *= 10) {
        if (links < min_links) continue;
        const int32_t side = static_cast<int32_t>(std::lround(std::sqrt(links / 2.0))) + 1;
        const int64_t trials = fixed_trials > 0 ? fixed_trials : std::max<int64_t>(100, 100000000 / links);
        if (only.empty() || only == "grid") rows.push_back(Measure("grid", Grid(side, side, 1e-4, 2e-4), trials, threads));
        if (only.empty() || only == "random") rows.push_back(Measure("random", RandomOf(links), trials, threads));
        std::fprintf(stderr, "done: %lld links\n", static_cast<long long>(links));
    }
    std::printf("| network | nodes | links | trials | 1 thread, us/trial | %d threads, us/trial | speed-up | ns per link and trial (1 thread) | bytes per link | mean time to failure |\n",
                ThreadCount(threads));
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows)
        std::printf("| %s | %lld | %lld | %lld | %.1f | %.1f | %.2f | %.1f | %.0f | %.1f |\n", r.family.c_str(),
                    static_cast<long long>(r.nodes), static_cast<long long>(r.links), static_cast<long long>(r.trials),
                    r.one_thread_us, r.all_threads_us, r.one_thread_us / r.all_threads_us,
                    r.one_thread_us * 1000 / double(r.links), r.bytes_per_link, r.mean);
#ifdef VELMIRA_SCALE_PLOT
    if (plot) Plot(rows, ThreadCount(threads), plot);
#else
    if (plot) std::fprintf(stderr, "this build has no chart: no plot\n");
#endif
    return 0;
}
