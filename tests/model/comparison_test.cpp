// The trials against the exact engine: the proportional chooser's mean time to
// failure meets the exact one, the list-order chooser's does not, and the
// comparison lays the exact curve and the trials' survival beside the line.
#include "model/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/exact_reliability.h"
#include "tests/model/model_run.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

struct Measured {
    double tc;
    double half_width;
    double exact_mttf;
};

Measured Measure(const NetworkDescription& network, int32_t start, int32_t end, ElementChooser chooser,
                 uint32_t seed)
{
    ModelState state;
    state.jstart = start;
    state.jend = end;
    state.ntests = kMaxTests;
    ModelRun run(seed);
    run(state, network, {PathCheck::Reachability, chooser});
    std::vector<double> x;
    for (const auto& p : run.sink.Points(Series::Line)) x.push_back(p.x);
    const ExactReliability exact(network, start, end);
    auto comparison = std::make_unique<Comparison>();
    Compare(exact, state, run.workspace->trials, x.data(), static_cast<int32_t>(x.size()), *comparison);
    EXPECT_TRUE(comparison->has_interval);
    return {state.Tc, (comparison->tc_ci95.high - comparison->tc_ci95.low) / 2, comparison->exact_mttf};
}

TEST(Comparison, ProportionalChooserMeetsTheExactMeanTimeToFailure)
{
    NetworkDescription bridge = EmptyNetwork();
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}) Link(bridge, a, b);
    const struct {
        const char* name;
        NetworkDescription network;
        int32_t start, end;
    } cases[] = {
        {"default 0 to 8", DefaultNetwork(), 0, 8},
        {"default 2 to 5", DefaultNetwork(), 2, 5},
        {"bridge 0 to 3", bridge, 0, 3},
        {"worst accepted 0 to 9", WorstAcceptedNetwork(), 0, 9},
    };
    for (const auto& c : cases) {
        const Measured m = Measure(c.network, c.start, c.end, ElementChooser::Proportional, 20261216);
        EXPECT_LT(std::fabs(m.tc - m.exact_mttf), 4 * m.half_width)
            << c.name << ": Tc " << m.tc << " +- " << m.half_width << ", exact " << m.exact_mttf;
    }
}

TEST(Comparison, ListOrderChooserMissesItOnTheDefaultNetwork)
{
    const Measured m = Measure(DefaultNetwork(), 2, 5, ElementChooser::ListOrder, 20261216);
    EXPECT_LT(m.tc, m.exact_mttf - 4 * m.half_width)
        << "Tc " << m.tc << " +- " << m.half_width << ", exact " << m.exact_mttf;
}

// One link between two nodes: R(t) = e^-(a0 + a1 + l)t exactly, 1 - R(t) to
// its relative digits, and a trial's survival share can only fall along the line.
TEST(Comparison, CurvesStandAtTheLinesTimes)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    ModelState state;
    state.jend = 1;
    state.ntests = 500;
    ModelRun run(4);
    run(state, n);
    const auto& line = run.sink.Points(Series::Line);
    std::vector<double> x;
    for (const auto& p : line) x.push_back(p.x);
    const ExactReliability exact(n, 0, 1);
    auto c = std::make_unique<Comparison>();
    Compare(exact, state, run.workspace->trials, x.data(), static_cast<int32_t>(x.size()), *c);
    ASSERT_EQ(c->count, static_cast<int32_t>(line.size()));
    const double rate = n.jfr[0] + n.jfr[1] + n.frtie;
    EXPECT_NEAR(c->exact_mttf, 1 / rate, 1e-9 / rate);
    for (int32_t i = 0; i < c->count; ++i) {
        EXPECT_NEAR(c->exact[i], std::exp(-rate * x[i]), 1e-12);
        EXPECT_NEAR(c->exact[i], line[i].y, 1e-12) << "one path: the line is exact";
        const double u = -std::expm1(-rate * x[i]);
        EXPECT_LE(std::fabs(c->unreliability[i] - u), 1e-14 * u) << i;
        if (i > 0) {
            EXPECT_LE(c->survival[i], c->survival[i - 1]);
        }
    }
    EXPECT_EQ(c->survival[0], 1.0);
}

}  // namespace
