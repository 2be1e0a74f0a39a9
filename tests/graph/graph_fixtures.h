// General networks shared by the tests of the Monte Carlo: random graphs and
// an independent reference for a trial's time to failure (grids and the
// other shapes are in frontier_fixtures.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/general_network.h"
#include "graph/graph_index.h"
#include "graph/lifetimes.h"
#include "tests/graph/frontier_fixtures.h"

namespace velmira {

// A run control on threads threads, for the checks that any count gives the same results.
inline MonteCarloControl Threads(int32_t threads)
{
    MonteCarloControl control;
    control.threads = threads;
    return control;
}

// The lifetimes the trials draw for trial of the run seeded seed, element by element.
inline std::vector<double> Lives(const GraphIndex& index, uint32_t seed, int64_t trial)
{
    std::vector<double> lives(index.rates.size());
    DrawLifetimes(seed, trial, index.rates.data(), static_cast<int64_t>(lives.size()), lives.data());
    return lives;
}

// nodes nodes on a path 0 - 1 - ... (so all are joined) plus extra random
// links, parallel ones allowed; every rate drawn from [0.5, 2) x 1e-3, and
// with directed_share of the extra links pointing one way only.
inline GeneralNetwork RandomGraph(std::mt19937& rng, int32_t nodes, int32_t extra_links, double directed_share = 0.0)
{
    std::uniform_real_distribution<double> rate(0.5e-3, 2e-3);
    std::uniform_int_distribution<int32_t> node(0, nodes - 1);
    std::bernoulli_distribution directed(directed_share);
    GeneralNetworkBuilder builder;
    for (int32_t v = 0; v < nodes; ++v) builder.AddNode("v" + std::to_string(v), rate(rng), "node");
    for (int32_t v = 0; v + 1 < nodes; ++v) builder.AddLink(v, v + 1, rate(rng), "link");
    for (int32_t l = 0; l < extra_links; ++l) {
        const int32_t a = node(rng), b = node(rng);
        if (a != b) builder.AddLink(a, b, rate(rng), "link", directed(rng));
    }
    return builder.Finish();
}

// The largest level t among the lifetimes such that the elements living at
// least t join start to end, found by trying every level with a plain
// search: slow, and sharing nothing with the searches under test.
inline double ReferenceTimeToFailure(const GeneralNetwork& n, const std::vector<double>& lives, int32_t start,
                                     int32_t end)
{
    const int32_t nodes = static_cast<int32_t>(n.nodes.size());
    std::vector<double> levels(lives);
    std::sort(levels.begin(), levels.end(), std::greater<double>());
    for (double level : levels) {
        if (lives[size_t(start)] < level || lives[size_t(end)] < level) continue;
        std::vector<char> reached(size_t(nodes), 0);
        reached[size_t(start)] = 1;
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t l = 0; l < n.links.size(); ++l) {
                const GeneralLink& link = n.links[l];
                if (lives[size_t(nodes) + l] < level) continue;
                const auto reach = [&](int32_t from, int32_t to) {
                    if (reached[size_t(from)] && !reached[size_t(to)] && lives[size_t(to)] >= level) {
                        reached[size_t(to)] = 1;
                        grew = true;
                    }
                };
                reach(link.from, link.to);
                if (!link.directed) reach(link.to, link.from);
            }
        }
        if (reached[size_t(end)]) return level;
    }
    return 0.0;
}

}  // namespace velmira
