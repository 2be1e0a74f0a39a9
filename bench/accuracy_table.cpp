// velmira-accuracy: how far the run's numbers stand from the exact ones on the
// built-in network, as a Markdown table: the chart's line (paths taken as
// independent) and the exact R at t = 5000, the exact mean time to failure, Tc
// averaged over many seeded runs with either chooser, and one default run with
// its 95 % interval. Deterministic: the seeds are fixed.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "model/chart_series.h"
#include "model/chart_series_filler.h"
#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/exact_reliability.h"
#include "model/paths.h"
#include "model/modeling.h"

using namespace velmira;

namespace {

constexpr double kAt = 5000.0;
constexpr int kRuns = 50;

// The chart's line at kAt: with Tmax = 5 kAt and one bar, its second point
// stands at 0.2 * Tmax = kAt.
double LineAt(const NetworkDescription& network, int32_t start, int32_t end)
{
    ModelState state;
    state.jstart = start;
    state.jend = end;
    FindPaths(state.path_table, start, end, network.connectivity);
    state.Tmax = 5 * kAt;
    state.nbars = 1;
    ChartSeriesValue series;
    ChartSeriesFiller sink(series);
    BuildChartSeries(state, network, sink);
    return series.line.at(1).y;
}

struct Spread {
    double mean;
    double half_width;  // 95 % of the mean over the runs
};

Spread MeanTc(const NetworkDescription& network, int32_t start, int32_t end, ElementChooser chooser,
              RunWorkspace& workspace)
{
    std::vector<double> tc;
    for (int run = 0; run < kRuns; ++run) {
        ModelState state;
        state.jstart = start;
        state.jend = end;
        state.ntests = kMaxTests;
        Random random(static_cast<uint32_t>(1000 + run));
        ChartSeriesValue series;
        ChartSeriesFiller sink(series);
        RunModeling(state, network, random, workspace, sink, {PathCheck::Reachability, chooser});
        tc.push_back(state.Tc);
    }
    Interval interval{};
    double sum = 0.0;
    for (double t : tc) sum += t;
    const double mean = sum / kRuns;
    ConfidenceInterval95(tc.data(), kRuns, mean, interval);
    return {mean, (interval.high - interval.low) / 2};
}

}  // namespace

int main()
{
    const NetworkDescription network = DefaultNetwork();
    const auto workspace = std::make_unique<RunWorkspace>();
    const int32_t pairs[2][2] = {{0, 8}, {2, 5}};
    double exact_at[2], line_at[2], mttf[2];
    Spread list[2], proportional[2];
    for (int p = 0; p < 2; ++p) {
        const ExactReliability exact(network, pairs[p][0], pairs[p][1]);
        exact_at[p] = exact.Reliability(kAt);
        line_at[p] = LineAt(network, pairs[p][0], pairs[p][1]);
        mttf[p] = exact.Mttf();
        list[p] = MeanTc(network, pairs[p][0], pairs[p][1], ElementChooser::ListOrder, *workspace);
        proportional[p] = MeanTc(network, pairs[p][0], pairs[p][1], ElementChooser::Proportional, *workspace);
    }

    ModelState one;
    Random random(1);
    ChartSeriesValue series;
    ChartSeriesFiller sink(series);
    RunModeling(one, network, random, *workspace, sink);
    Interval interval{};
    ConfidenceInterval95(workspace->trials.trial_time, one.ntests, one.Tc, interval);

    std::printf("| | 0 → 8 | 2 → 5 |\n|---|---|---|\n");
    std::printf("| exact R at t = 5000 | %.5f | %.5f |\n", exact_at[0], exact_at[1]);
    std::printf("| the chart's line at t = 5000 (paths independent) | %.4f | %.4f |\n", line_at[0], line_at[1]);
    std::printf("| exact mean time to failure, no repair | %.3f | %.3f |\n", mttf[0], mttf[1]);
    std::printf("| `Tc`, mean of %d × 20000 trials, list order | %.1f ± %.1f | %.1f ± %.1f |\n", kRuns, list[0].mean,
                list[0].half_width, list[1].mean, list[1].half_width);
    std::printf("| `Tc`, mean of %d × 20000 trials, proportional | %.1f ± %.1f | %.1f ± %.1f |\n", kRuns,
                proportional[0].mean, proportional[0].half_width, proportional[1].mean, proportional[1].half_width);
    std::printf("| `Tc` of one default run, seed 1, 95 %% interval | %.1f ± %.1f | |\n", one.Tc,
                (interval.high - interval.low) / 2);
    return 0;
}
