// velmira-agreement: the general Monte Carlo on ten-node networks taken as
// general ones, against the exact mean time to failure of the ten-node
// engine, as a Markdown table for docs/performance.md. Every pair of nodes of
// the built-in network that a run accepts, asymmetric and random matrices,
// and the largest networks a run accepts; 10^5 trials each, a seed of their own.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "graph/general_monte_carlo.h"
#include "graph/trial_summary.h"
#include "model/exact_reliability.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

constexpr int64_t kTrials = 100000;

struct Case {
    std::string name;
    NetworkDescription network;
    int32_t start, end;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (int32_t s = 0; s < kNodeCount; ++s)
        for (int32_t e = 0; e < kNodeCount; ++e)
            if (s != e) cases.push_back({"built-in", DefaultNetwork(), s, e});
    NetworkDescription chain = EmptyNetwork();
    for (int32_t u = 0; u + 1 < kNodeCount; ++u) chain.connectivity[u][u + 1] = 1;  // upward arcs never fail
    for (int32_t u = 2; u < kNodeCount; u += 2) chain.connectivity[u][u - 2] = 1;   // downward ones do
    cases.push_back({"one-way chain", chain, 0, 9});
    cases.push_back({"one-way chain, back", chain, 9, 0});
    std::mt19937 rng(31);
    for (int32_t i = 0; i < 12; ++i) cases.push_back({"random asymmetric " + std::to_string(i), RandomNetwork(rng, 0.3), int32_t(rng() % 5), int32_t(5 + rng() % 5)});
    cases.push_back({"worst accepted", WorstAcceptedNetwork(), 0, 9});
    cases.push_back({"climbed", ClimbedNetwork(), 0, 9});
    return cases;
}

}  // namespace

int main()
{
    std::printf("| network | start | end | exact MTTF | Tc (10^5 trials) | 95 %% half-width | distance in half-widths |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    int32_t shown = 0, within = 0, refused = 0;
    double worst = 0.0;
    uint32_t seed = 1000;  // a seed per network, so that the rows are independent samples
    for (const Case& c : Cases()) {
        ++seed;
        double mttf = 0.0;
        try {
            mttf = ExactReliability(c.network, c.start, c.end).Mttf();
        } catch (const Exception&) {
            ++refused;  // a run refuses it too: not a network the comparison is about
            continue;
        }
        const GeneralNetwork general = FromTenNodeNetwork(c.network);
        const GraphIndex index = GraphIndex::Of(general);
        const TrialSummary s = Summarize(RunTrials(index, c.start, c.end, seed, {0, kTrials}).times, {});
        const double half = (s.Tc_ci95.high - s.Tc_ci95.low) / 2;
        const double distance = std::fabs(s.Tc - mttf) / half;
        worst = std::max(worst, distance);
        ++shown;
        within += distance <= 4.0;
        std::printf("| %s | %d | %d | %.6g | %.6g | %.4g | %.2f |\n", c.name.c_str(), c.start, c.end, mttf, s.Tc, half,
                    distance);
    }
    std::printf("\n%d networks compared, %d within 4 half-widths, the largest distance %.2f; %d pairs a run refuses left out.\n",
                shown, within, worst, refused);
    return within == shown ? 0 : 1;
}
