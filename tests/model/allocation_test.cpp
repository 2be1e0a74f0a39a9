// Counts heap allocations around a run: the model allocates nothing while it
// simulates and builds the chart series.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/exact_reliability.h"
#include "model/modeling.h"
#include "model/random.h"
#include "model/statistics.h"

using namespace velmira;

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

}  // namespace
