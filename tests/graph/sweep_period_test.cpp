#include "graph/sweep_period.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/frontier_plan.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

SweepPeriod PeriodOf(const GeneralNetwork& network, int32_t start, int32_t end)
{
    return FindSweepPeriod(PlanFrontier(network, start, end, FrontierOrder::Narrowest).sweep);
}

// A long grid repeats every row: its nodes, its links down and its links
// across; a square grid or a solid repeats nothing for long.
TEST(SweepPeriod, FindsTheRowsOfALongGridAndNothingElsewhere)
{
    struct Case {
        std::string name;
        GeneralNetwork network;
        int32_t start, end, period;
    } cases[] = {
        {"1000 x 10 grid", Grid(1000, 10, 0.1, 0.1), 0, 9999, 29},
        {"10 x 1000 grid", Grid(10, 1000, 0.1, 0.1), 0, 9999, 29},
        {"60 x 4 grid, perfect nodes", Grid(60, 4, 0.0, 0.1), 0, 239, 7},
        {"12 x 12 grid", Grid(12, 12, 0.1, 0.1), 0, 143, 0},
        {"dodecahedron", Dodecahedron(0.1, 0.1), 0, 5, 0},
    };
    for (const Case& c : cases) {
        const SweepPeriod found = PeriodOf(c.network, c.start, c.end);
        EXPECT_EQ(found.period, c.period) << c.name;
        if (c.period == 0) continue;
        const int32_t variables =
            static_cast<int32_t>(PlanFrontier(c.network, c.start, c.end, FrontierOrder::Narrowest).sweep.rates.size());
        // All but the first and the last few rows.
        EXPECT_LT(found.first, variables / 20) << c.name;
        EXPECT_GT(found.end, variables - variables / 20) << c.name;
        EXPECT_LE(found.end, variables) << c.name;
    }
}

}  // namespace
