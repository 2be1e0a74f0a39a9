// velmira-reduction: what the exact reductions (graph/network_reduction.h)
// do, as Markdown tables for docs/performance.md: the time of the reduction
// against the size of grids whose links are chains of three (it is linear),
// and for the example networks and grids of chains the elements before and
// after, the exact engine's time (diagram and MTTF) and the trials' time on
// the whole network and on its reduction, whose trials are checked equal.
//   velmira-reduction EXAMPLES_DIR [--threads N] [--trials N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/general_network_file.h"
#include "graph/frontier_diagram.h"
#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/network_reduction.h"
#include "graph/reduced_diagram.h"
#include "graph/reduced_trials.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

// Runs the work once on the calling thread and returns its wall time in seconds from the steady
// clock, which never goes back. Results leave the lambda only through what it captures by
// reference.
double Seconds(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// For each side, takes the grid the heading calls one of chains of 3, reduces it between node 0
// and node side * side - 1 three times, and prints the fastest time, that time per element, and
// the elements left after.
void LinearTable()
{
    std::printf("| grid of chains of 3 | elements | reduction | per element | after |\n|---|---:|---:|---:|---:|\n");
    for (int32_t side : {25, 50, 100, 200, 400}) {
        const GeneralNetwork n = Subdivided(Grid(side, side, 1e-4, 1e-4), 3, 1e-4);
        // Nodes plus links of the subdivided network, the divisor of the per-element column: 2 ms
        // over 1,000,000 elements prints 2 ns.
        const int64_t elements = static_cast<int64_t>(n.nodes.size() + n.links.size());
        // Each into a reduction of its own: freeing the last one is not the reduction's cost.
        std::vector<NetworkReduction> kept(3);
        // Starts far above any real time, so the first run always replaces it and the minimum of
        // the three runs is kept.
        double best = 1e300;
        for (NetworkReduction& into : kept)
            best = std::min(best, Seconds([&] { into = ReduceNetwork(n, 0, side * side - 1); }));
        // The after column reads the last of the three reductions of the same input.
        const NetworkReduction& r = kept.back();
        std::printf("| %d x %d | %lld | %.1f ms | %.0f ns | %lld |\n", side, side, static_cast<long long>(elements),
                    best * 1e3, best * 1e9 / double(elements),
                    static_cast<long long>(r.counts.nodes_after + r.counts.links_after));
    }
}

// One network for the effect table with the pair of nodes its run joins.
struct Subject {
    std::string name;
    GeneralNetwork network;
    int32_t start, end;
    bool exact;  // whether the whole network's diagram is built (within the budget)
};

// Per subject: times the reduction, counts elements before and after, times the exact MTTF on the
// whole network and on the reduction, and times the trials on both. Mismatches go to stderr, so
// the table on stdout stays Markdown.
void EffectTable(const std::vector<Subject>& subjects, int32_t threads, int64_t trials)
{
    std::printf("\n| network | nodes + links before | after | reduction | exact before | exact after | "
                "%lld trials before | after |\n|---|---:|---:|---:|---:|---:|---:|---:|\n",
                static_cast<long long>(trials));
    MonteCarloControl control;
    control.threads = threads;
    for (const Subject& s : subjects) {
        NetworkReduction r;
        const double reduce = Seconds([&] { r = ReduceNetwork(s.network, s.start, s.end); });
        const int64_t before = static_cast<int64_t>(s.network.nodes.size() + s.network.links.size());
        // Without a reduction its counts are not read: the after column repeats the before count.
        const int64_t after = r.reduced ? r.counts.nodes_after + r.counts.links_after : before;
        // A dash marks an exact column that was not measured.
        std::string exact_before = "-", exact_after = "-";
        char text[64];
        if (s.exact) {
            double mttf_whole = 0.0, mttf_reduced = 0.0;
            std::snprintf(text, sizeof text, "%.3f s", Seconds([&] {
                              mttf_whole = FrontierDiagram(s.network, s.start, s.end).Mttf();
                          }));
            exact_before = text;
            if (r.reduced) {
                std::snprintf(text, sizeof text, "%.3f s", Seconds([&] {
                                  mttf_reduced = BuildReducedDiagram(r)->Mttf();
                              }));
                exact_after = text;
                // Relative tolerance: an MTTF of 5000 lets the two differ by up to 5e-9 before a
                // mismatch is reported.
                if (std::fabs(mttf_reduced - mttf_whole) > 1e-12 * mttf_whole)
                    std::fprintf(stderr, "%s: the MTTF differs: %.17g against %.17g\n", s.name.c_str(), mttf_reduced,
                                 mttf_whole);
            }
        }
        TrialTimes whole, reduced;
        const GraphIndex index = GraphIndex::Of(s.network);
        // Both runs get the same 7 and range {0, trials}, so their per-trial times can be compared
        // one by one.
        const double trials_before =
            Seconds([&] { whole = RunTrials(index, s.start, s.end, 7, {0, trials}, control); });
        // Without a reduction, the after column repeats the time before.
        double trials_after = trials_before;
        if (r.reduced) {
            trials_after = Seconds([&] { reduced = RunReducedTrials(r, 7, {0, trials}, control); });
            // Exact equality of the whole vector: a single differing trial is reported, not only a
            // shifted mean.
            if (reduced.times != whole.times) std::fprintf(stderr, "%s: the trials differ\n", s.name.c_str());
        }
        std::printf("| %s | %lld | %lld | %.2f ms | %s | %s | %.3f s | %.3f s |\n", s.name.c_str(),
                    static_cast<long long>(before), static_cast<long long>(after), reduce * 1e3,
                    exact_before.c_str(), exact_after.c_str(), trials_before, trials_after);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmira-reduction EXAMPLES_DIR [--threads N] [--trials N]\n");
        return 2;
    }
    const std::string examples = argv[1];
    int32_t threads = 2;
    int64_t trials = 100000;
    // Options are read in pairs from argv[2]; an unknown flag or a last flag without a value is
    // skipped silently.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0) threads = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--trials") == 0) trials = std::atoll(argv[i + 1]);
    }
    LinearTable();
    std::vector<Subject> subjects;
    const GeneralNetwork ring = ReadGeneralNetworkFile(examples + "/network.graphml", GeneralReadOptions{});
    subjects.push_back({"network.graphml, plant - depot", ring, ring.FindNode("plant"), ring.FindNode("depot"), true});
    const GeneralNetwork dodecahedron = ReadGeneralNetworkFile(examples + "/dodecahedron.edges", GeneralReadOptions{});
    subjects.push_back({"dodecahedron.edges, 0 - 5", dodecahedron, dodecahedron.FindNode("0"),
                        dodecahedron.FindNode("5"), true});
    subjects.push_back({"grid 6 x 6, links chains of 3", Subdivided(Grid(6, 6, 1e-4, 1e-4), 3, 1e-4), 0, 35, true});
    subjects.push_back({"grid 8 x 8, links chains of 3", Subdivided(Grid(8, 8, 1e-4, 1e-4), 3, 1e-4), 0, 63, true});
    // Not exact, so both exact columns print a dash and only the reduction and trials are timed.
    subjects.push_back(
        {"grid 100 x 100, links chains of 3", Subdivided(Grid(100, 100, 1e-4, 1e-4), 3, 1e-4), 0, 9999, false});
    EffectTable(subjects, threads, trials);
    return 0;
}
