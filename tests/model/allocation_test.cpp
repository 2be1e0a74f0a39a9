// Counts heap allocations around a run: the model allocates nothing while it
// simulates and builds the chart series.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/modeling.h"
#include "model/random.h"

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
    void ClearSeries(int32_t) override { ++clears; }
    void SetBottomMaximum(double) override { ++maximums; }
    void AddPoint(int32_t series, const SeriesPoint&, uint32_t) override { ++points[series & 1]; }
    int clears = 0, maximums = 0, points[2] = {0, 0};
};

TEST(Allocation, RunsAllocateNothing)
{
    for (uint8_t recovery : {0, 1}) {
        for (PathCheck check : {PathCheck::Reachability, PathCheck::Enumeration}) {
            ModelState state;
            state.recovery = recovery;
            CountingSink sink;
            SeedRandom(1);
            const long before = allocations.load();
            RunModeling(state, Network, sink, check);
            EXPECT_EQ(allocations.load() - before, 0);
            EXPECT_EQ(sink.points[kBarSeries], 20);  // the run did reach the chart
            ASSERT_GT(state.Tc, 0.0);

            const long before_parts = allocations.load();
            Simulate(state, Network, 0, 8, 1000, check);
            BuildChartSeries(state, Network, sink);
            EXPECT_EQ(allocations.load() - before_parts, 0);
        }
    }
    // The counter itself works: a refused run builds its message on the heap.
    ModelState refused;
    refused.ntests = 0;
    CountingSink sink;
    const long before = allocations.load();
    EXPECT_ANY_THROW(RunModeling(refused, Network, sink));
    EXPECT_GT(allocations.load(), before);
}

}  // namespace
