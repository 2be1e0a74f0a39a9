// Counts heap allocations around a run: the model allocates nothing while it
// simulates and builds the chart series, into a sink of fixed storage, into a
// series value or through the ten-node document, nor a service trial or a
// K-terminal trial on a general network. Measures the heap at its fullest
// while the exact engine builds: a budget holds its diagram to it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "core/exception.h"
#include "document/ten_node_document.h"
#include "graph/service_trials.h"
#include "graph/terminal_trials.h"
#include "model/chart_series_filler.h"
#include "model/chart_series_value.h"
#include "model/exact_reliability.h"
#include "model/modeling.h"
#include "model/random.h"
#include "model/statistics.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {
std::atomic<long> allocations{0};
std::atomic<long> held_bytes{0};  // the heap in use, as malloc counts it
std::atomic<long> peak_bytes{0};  // the most held since it was last reset

// Out of line, so that the compiler does not take the free below, inlined
// into a caller, for one of memory from operator new.
[[gnu::noinline]] void Release(void* p)
{
    if (p) held_bytes -= static_cast<long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        const long held = held_bytes += static_cast<long>(malloc_usable_size(p));
        for (long peak = peak_bytes.load(); held > peak && !peak_bytes.compare_exchange_weak(peak, held);) {
        }
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }

namespace {

// A sink that keeps what it is given in fixed storage.
class CountingSink : public ChartSink {
public:
    void ClearSeries(Series) override { ++clears; }
    void SetBottomMaximum(double) override { ++maximums; }
    void AddPoint(Series series, const SeriesPoint&, uint32_t) override { ++points[static_cast<int>(series)]; }
    int clears = 0, maximums = 0, points[2] = {0, 0};
};

TEST(Allocation, RunsAllocateNothing)
{
    const NetworkDescription network = DefaultNetwork();
    RunWorkspace* workspace = new RunWorkspace;  // once, as a window does; runs reuse it
    for (uint8_t recovery : {0, 1}) {
        for (PathCheck check : {PathCheck::Reachability, PathCheck::Enumeration}) {
            for (ElementChooser chooser : {ElementChooser::ListOrder, ElementChooser::Proportional}) {
                ModelState state;
                state.recovery = recovery;
                CountingSink sink;
                Random random(1);
                const long before = allocations.load();
                RunModeling(state, network, random, *workspace, sink, {check, chooser});
                EXPECT_EQ(allocations.load() - before, 0);
                EXPECT_EQ(sink.points[static_cast<int>(Series::Bars)], 20);  // the run did reach the chart
                ASSERT_GT(state.Tc, 0.0);

                const long before_parts = allocations.load();
                Simulate(state, network, 0, 8, 1000, random, workspace->trials, {check, chooser});
                BuildChartSeries(state, network, sink);
                double survival[5];
                const double x[5] = {0, 1000, 5000, 10000, 1e9};
                SurvivalCurve(workspace->trials.trial_time, 1000, workspace->trials.sorted_time, x, 5, survival);
                EXPECT_EQ(allocations.load() - before_parts, 0);
                EXPECT_EQ(survival[4], 0.0);
            }
        }
    }
    // The counter itself works: a refused run builds its message on the heap.
    ModelState refused;
    refused.ntests = 0;
    CountingSink sink;
    Random random(1);
    const long before = allocations.load();
    EXPECT_ANY_THROW(RunModeling(refused, network, random, *workspace, sink));
    EXPECT_GT(allocations.load(), before);
    delete workspace;
}

// The filler reserves what the largest series need before any run, so that
// neither a run nor the largest series BuildChartSeries can add touch the heap.
TEST(Allocation, FillingASeriesValueAllocatesNothing)
{
    const NetworkDescription network = DefaultNetwork();
    RunWorkspace* workspace = new RunWorkspace;
    ChartSeriesValue* value = new ChartSeriesValue;
    for (uint8_t recovery : {0, 1}) {
        ModelState state;
        state.recovery = recovery;
        Random random(1);
        ChartSeriesFiller filler(*value);
        const long before = allocations.load();
        RunModeling(state, network, random, *workspace, filler);
        EXPECT_EQ(allocations.load() - before, 0);
        EXPECT_EQ(value->bars.size(), 20u);

        // A bar width that underflows to 0 gives the line its most points.
        state.Tmax = 5e-324;
        state.nbars = kMaxBars;
        const long before_largest = allocations.load();
        BuildChartSeries(state, network, filler);
        EXPECT_EQ(allocations.load() - before_largest, 0);
        EXPECT_EQ(value->line.size(), static_cast<size_t>(kMaxLinePoints));
        EXPECT_EQ(value->bars.size(), static_cast<size_t>(kMaxBars));
    }
    delete value;
    delete workspace;
}

// A window runs through the document: after the first run, which makes the
// series' room, its runs allocate nothing either.
TEST(Allocation, TheDocumentsRunsAllocateNothingAfterTheFirst)
{
    TenNodeDocument* document = new TenNodeDocument(1);
    CountingSink sink;
    document->Run(sink);
    for (uint8_t recovery : {0, 1}) {
        document->State().recovery = recovery;
        const long before = allocations.load();
        document->Run(sink);
        EXPECT_EQ(allocations.load() - before, 0);
        EXPECT_EQ(document->LastSeries().bars.size(), 20u);
        EXPECT_EQ(sink.points[static_cast<int>(Series::Bars)], 20 * (2 + recovery)) << "the sink got every point too";
    }
    delete document;
}

// The exact curve is drawn after every run, so its points must not touch the heap.
TEST(Allocation, ExactCurvePointsAllocateNothing)
{
    const ExactReliability exact(DefaultNetwork(), 0, 8);
    double sum = 0.0;
    const long before = allocations.load();
    for (int32_t i = 0; i <= 100; ++i) sum += exact.Reliability(250.0 * i);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(sum, 1.0);  // the points were computed
}

// A service trial draws, joins and stamps in the scratch its search was built with.
TEST(Allocation, ServiceTrialsAllocateNothing)
{
    const GeneralNetwork grid = Grid(20, 20, 1e-3, 2e-3);
    const GraphIndex index = GraphIndex::Of(grid);
    std::vector<int32_t> consumers;
    for (int32_t v = 1; v < index.node_count; ++v) consumers.push_back(v);
    ServiceSearch search(index, 0, consumers);
    double sum = 0.0;
    const long before = allocations.load();
    for (int64_t trial = 0; trial < 50; ++trial) sum += search.Run(1, trial).back();
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(sum, 0.0);  // the consumers were stamped
}

// A K-terminal trial, from the words or from whole lifetimes, with few
// terminals or all, works in the scratch its search was built with.
TEST(Allocation, TerminalTrialsAllocateNothing)
{
    const GeneralNetwork grid = Grid(20, 20, 1e-3, 2e-3);
    const GraphIndex index = GraphIndex::Of(grid);
    std::vector<int32_t> all;
    for (int32_t v = 0; v < index.node_count; ++v) all.push_back(v);
    for (const std::vector<int32_t>& terminals : {std::vector<int32_t>{0, 19, 380, 399}, all})
        for (const bool all_lives : {false, true}) {
            TerminalSearch search(index, terminals, all_lives);
            double sum = 0.0;
            const long before = allocations.load();
            for (int64_t trial = 0; trial < 50; ++trial) sum += search.Run(1, trial);
            EXPECT_EQ(allocations.load() - before, 0) << terminals.size() << " terminals, all lives " << all_lives;
            EXPECT_GT(sum, 0.0);  // the terminals were joined
        }
}

// The most heap the constructor holds beyond what it held before.
long PeakOfBuilding(const NetworkDescription& network, const ExactBudget& budget)
{
    const long before = held_bytes.load();
    peak_bytes = before;
    try {
        const ExactReliability exact(network, 0, 9, budget);
    } catch (const Exception&) {
    }
    return peak_bytes.load() - before;
}

// A budget stops the diagram as it grows: a refused build holds a fraction of
// what the whole diagram of the worst network holds (about 1 MB), and not much
// more than the budget beyond what a diagram of no decision at all holds.
TEST(Allocation, ABudgetStopsTheDiagramWhileItGrows)
{
    constexpr long kBudgetBytes = 64 << 10;
    const long whole = PeakOfBuilding(WorstAcceptedNetwork(), kExactBudget);
    const long empty = PeakOfBuilding(WorstAcceptedNetwork(), {0, kExactBudget.bytes});
    ASSERT_GT(whole, 10 * kBudgetBytes);
    const ExactBudget budgets[] = {{500, kExactBudget.bytes}, {kExactBudget.decisions, kBudgetBytes}};
    for (const ExactBudget& budget : budgets) {
        const long peak = PeakOfBuilding(WorstAcceptedNetwork(), budget);
        EXPECT_LT(peak, whole / 4) << budget.decisions << " decisions, " << budget.bytes << " bytes";
        EXPECT_LT(peak - empty, 2 * kBudgetBytes) << budget.decisions << " decisions, " << budget.bytes << " bytes";
    }
}

}  // namespace
