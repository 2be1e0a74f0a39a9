/*
 * Checks ExactReliability against independent results. One is a brute force that reads the failing
 * elements from the matrix, decides for each of the 2^n up/down states by depth-first search
 * whether the end is reached, sums the working states' probabilities, and computes the mean time
 * to failure by a recursion over subsets. Others are closed forms for one path, two disjoint paths
 * and the bridge, a quadrature of the curve, and fixed default figures. Further tests check the
 * budget and live-value limits, evaluation by two threads at once, and that the engine refuses
 * exactly the networks a one-trial model run refuses, with the same message.
 */
#include "model/exact_reliability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "tests/model/model_run.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

// The system read afresh from the matrix: the nodes on some path and the
// lower-triangle links between two of them fail; every other node and arc
// never does.
struct BruteSystem {
    // node_element and link_element give an element's index into rates, or -1 for a node or link
    // that never fails. Links are keyed by [higher][lower] node.
    NetworkDescription network;
    int32_t start, end;
    int32_t node_element[kNodeCount];
    int32_t link_element[kNodeCount][kNodeCount];
    std::vector<double> rates;
};

BruteSystem ReadBrute(const NetworkDescription& n, int32_t start, int32_t end)
{
    // Nodes on any reference path get indices first, in node order. Then come links whose
    // lower-triangle entry [j][k] is exactly 1 with both ends on a path, whatever the upper entry
    // holds.
    BruteSystem b{n, start, end, {}, {}, {}};
    bool on_path[kNodeCount] = {};
    for (const Path& p : ReferencePaths(n.connectivity, start, end))
        for (int32_t u : p) on_path[u] = true;
    for (int32_t u = 0; u < kNodeCount; ++u) {
        b.node_element[u] = -1;
        if (!on_path[u]) continue;
        b.node_element[u] = static_cast<int32_t>(b.rates.size());
        b.rates.push_back(n.jfr[u]);
    }
    for (int32_t j = 0; j < kNodeCount; ++j)
        for (int32_t k = 0; k < kNodeCount; ++k) {
            b.link_element[j][k] = -1;
            if (j > k && n.connectivity[j][k] == 1 && on_path[j] && on_path[k]) {
                b.link_element[j][k] = static_cast<int32_t>(b.rates.size());
                b.rates.push_back(n.frtie);
            }
        }
    return b;
}

// Elements numbered -1 are always up. Otherwise bit element of state set means the element works.
bool Up(int32_t element, uint64_t state) { return element < 0 || (state >> element & 1); }

// Depth-first search over the arcs whose nodes and link work in state.
bool Works(const BruteSystem& b, uint64_t state)
{
    // A failed start node cuts every path at once, so no search is needed.
    if (!Up(b.node_element[b.start], state)) return false;
    bool reached[kNodeCount] = {};
    std::vector<int32_t> stack{b.start};
    reached[b.start] = true;
    while (!stack.empty()) {
        const int32_t u = stack.back();
        stack.pop_back();
        if (u == b.end) return true;
        for (int32_t v = 0; v < kNodeCount; ++v) {
            // An arc u -> v counts only when entry [u][v] is exactly 1, so direction matters. Node
            // v must be up, and so must the link stored under [max][min], which is -1 and never
            // fails when the lower entry is not 1.
            if (reached[v] || b.network.connectivity[u][v] != 1 || !Up(b.node_element[v], state)) continue;
            if (!Up(b.link_element[std::max(u, v)][std::min(u, v)], state)) continue;
            reached[v] = true;
            stack.push_back(v);
        }
    }
    return false;
}

struct BruteResult {
    int32_t elements;
    std::vector<double> reliability;  // at the times asked for
    double mttf;
};

// Sums the probabilities of all working states; the mean time to failure comes
// from the chain of element failures: from a working state with the elements
// of S up, the next failure comes after 1 / (rates of S) on average and hits
// element i with probability rate_i / (rates of S).
BruteResult BruteForce(const NetworkDescription& n, int32_t start, int32_t end, const std::vector<double>& times)
{
    const BruteSystem b = ReadBrute(n, start, end);
    const int32_t count = static_cast<int32_t>(b.rates.size());
    const uint64_t states = uint64_t{1} << count;
    std::vector<bool> works(states);
    for (uint64_t s = 0; s < states; ++s) works[s] = Works(b, s);

    BruteResult r{count, {}, 0.0};
    // For each time, every working state adds the product of e^(-rate t) for its up elements and 1
    // - e^(-rate t) for its down ones. The down terms use expm1, so small failure probabilities
    // keep their digits.
    for (double t : times) {
        std::vector<double> up, down;
        for (double rate : b.rates) {
            up.push_back(std::exp(-rate * t));
            down.push_back(-std::expm1(-rate * t));
        }
        double sum = 0.0;
        for (uint64_t s = 0; s < states; ++s) {
            if (!works[s]) continue;
            double p = 1.0;
            for (int32_t i = 0; i < count; ++i) p *= (s >> i & 1) ? up[i] : down[i];
            sum += p;
        }
        r.reliability.push_back(sum);
    }
    // remaining[s] is the mean time to failure from a state where exactly the elements of s work.
    // Failed states stay 0. Each subset s without bit i is a smaller number, so it is filled
    // before s. For a single element of rate r, remaining[1] = (1 + r * 0) / r = 1 / r.
    std::vector<double> remaining(states, 0.0);
    for (uint64_t s = 1; s < states; ++s) {
        if (!works[s]) continue;
        double total = 0.0, next = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            if (!(s >> i & 1)) continue;
            total += b.rates[i];
            next += b.rates[i] * remaining[s & ~(uint64_t{1} << i)];
        }
        remaining[s] = (1.0 + next) / total;
    }
    // The system starts with every element up, which is the state with all count bits set.
    r.mttf = remaining[states - 1];
    return r;
}

NetworkDescription FromRows(const std::vector<std::vector<int32_t>>& rows)
{
    // The rows fill the top-left corner of an empty network. Rows may be ragged, and entries they
    // do not reach keep the empty network's values.
    NetworkDescription n = EmptyNetwork();
    for (size_t u = 0; u < rows.size(); ++u)
        for (size_t v = 0; v < rows[u].size(); ++v) n.connectivity[u][v] = rows[u][v];
    return n;
}

void ExpectRelativeNear(double actual, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

// The times include 0, where the reliability must be exactly 1 within the relative tolerance.
const std::vector<double> kTimes = {0.0, 700.0, 3000.0, 12000.0, 60000.0};

void ExpectMatchesBruteForce(const NetworkDescription& n, int32_t start, int32_t end, const std::string& name)
{
    // The element counts must match, so the engine reads the same failing elements as ReadBrute.
    // Reliability must agree to 1e-12 relative and the mean time to failure to 1e-9 relative.
    const ExactReliability exact(n, start, end);
    const BruteResult brute = BruteForce(n, start, end, kTimes);
    EXPECT_EQ(exact.ElementCount(), brute.elements) << name;
    for (size_t i = 0; i < kTimes.size(); ++i)
        ExpectRelativeNear(exact.Reliability(kTimes[i]), brute.reliability[i], 1e-12,
                           name + " at t = " + std::to_string(kTimes[i]));
    ExpectRelativeNear(exact.Mttf(), brute.mttf, 1e-9, name + " MTTF");
}

TEST(ExactReliability, MatchesBruteForceOnSmallNetworks)
{
    struct Case {
        const char* name;
        NetworkDescription network;
        int32_t start, end;
    };
    // The default network without nodes 2, 3 and 9: 7 nodes and 9 links, rates far apart.
    NetworkDescription mixed_rates = DefaultNetwork();
    // Every arc into and out of nodes 2, 3 and 9 is cleared in both directions. The remaining
    // rates span from 3e-3 down to 1e-7.
    for (int32_t gone : {2, 3, 9})
        for (int32_t u = 0; u < kNodeCount; ++u) mixed_rates.connectivity[u][gone] = mixed_rates.connectivity[gone][u] = 0;
    mixed_rates.jfr[1] = 3e-3;
    mixed_rates.jfr[6] = 1e-7;
    mixed_rates.frtie = 4e-5;
    const std::vector<Case> cases = {
        // Upward arcs without a partner entry: their links are not listed and never fail.
        {"one-way chain with shortcuts", FromRows({{0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}}), 0, 3},
        // A downward arc alone is listed: entry [3][1] is the lower triangle.
        {"downward arcs only", FromRows({{0}, {1}, {1, 1}, {0, 1, 1}}), 3, 0},
        // Entries other than 1 are no arcs; 0 -> 2 is unlisted, 2 -> 1 listed.
        {"mixed entries", FromRows({{0, 1, 1, 2}, {1, 0, -1, 1}, {0, 1, 0, 1}, {2, 1, 1, 0}}), 0, 3},
        // Arc 2 -> 0 serves no path from 0, yet its link is listed and counts as an element.
        {"listed link off every path", FromRows({{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}), 0, 3},
        {"bridge, reversed", FromRows({{0, 1, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 0}}), 3, 0},
        {"default network without nodes 2, 3 and 9, mixed rates", mixed_rates, 0, 8},
    };
    for (const Case& c : cases) ExpectMatchesBruteForce(c.network, c.start, c.end, c.name);
}

// Random matrices, asymmetric and with entries other than 0 and 1, small
// enough to enumerate.
TEST(ExactReliability, MatchesBruteForceOnRandomNetworks)
{
    std::mt19937 rng(8);
    int32_t checked = 0;
    for (int32_t trial = 0; trial < 400 && checked < 40; ++trial) {
        // The density cycles through 0.12, 0.22 and 0.32.
        const NetworkDescription n = RandomNetwork(rng, 0.12 + 0.1 * (trial % 3));
        const int32_t start = static_cast<int32_t>(rng() % kNodeCount);
        // Adding 1 to kNodeCount - 1 to start, modulo kNodeCount, never lands back on start, so
        // the ends always differ.
        const int32_t end = (start + 1 + static_cast<int32_t>(rng() % (kNodeCount - 1))) % kNodeCount;
        const std::vector<Path> paths = ReferencePaths(n.connectivity, start, end);
        // Networks with no path, more than kMaxPaths paths or more than 16 failing elements are
        // skipped. The last limit keeps the brute force at no more than 65536 states.
        if (paths.empty() || paths.size() > kMaxPaths || ReadBrute(n, start, end).rates.size() > 16) continue;
        ExpectMatchesBruteForce(n, start, end, "random network " + std::to_string(trial));
        ++checked;
    }
    // Exactly 40 networks must have passed the filter within the 400 draws.
    EXPECT_EQ(checked, 40);
}

TEST(ExactReliability, OnePathFailsAtTheSumOfItsRates)
{
    NetworkDescription two_way = EmptyNetwork();
    for (int32_t u = 0; u < 4; ++u) Link(two_way, u, u + 1);
    NetworkDescription one_way = EmptyNetwork();
    // Only upper-triangle entries are set, so the four arcs carry no listed link, and the rate
    // sums the five node rates alone.
    for (int32_t u = 0; u < 4; ++u) one_way.connectivity[u][u + 1] = 1;  // no link listed
    struct Case {
        const char* name;
        NetworkDescription network;
        double rate;
    } cases[] = {
        {"links both ways", two_way, two_way.jfr[0] + two_way.jfr[1] + two_way.jfr[2] + two_way.jfr[3] +
                                         two_way.jfr[4] + 4 * two_way.frtie},
        {"links one way", one_way, one_way.jfr[0] + one_way.jfr[1] + one_way.jfr[2] + one_way.jfr[3] + one_way.jfr[4]},
    };
    for (const Case& c : cases) {
        const ExactReliability exact(c.network, 0, 4);
        for (double t : kTimes) ExpectRelativeNear(exact.Reliability(t), std::exp(-c.rate * t), 1e-13, c.name);
        ExpectRelativeNear(exact.Mttf(), 1.0 / c.rate, 1e-9, c.name);
    }
}

// Paths 0-1-9 and 0-2-3-9 share only their end nodes: R = e^(-c t) (1 - (1 - e^(-a t)) (1 - e^(-b t))).
TEST(ExactReliability, TwoDisjointPathsMatchTheClosedForm)
{
    struct Rates {
        const char* name;
        double ends, first, second, link;
    } cases[] = {
        {"default rates", 6e-5, 7e-5, 5e-5, 2e-7},
        {"one path a million times slower", 1e-10, 1e-3, 1e-10, 1e-10},
    };
    for (const Rates& r : cases) {
        NetworkDescription n = EmptyNetwork();
        Link(n, 0, 1), Link(n, 1, 9), Link(n, 0, 2), Link(n, 2, 3), Link(n, 3, 9);
        n.jfr[0] = n.jfr[9] = r.ends;
        n.jfr[1] = r.first;
        n.jfr[2] = n.jfr[3] = r.second;
        n.frtie = r.link;
        // c covers the two end nodes. a covers node 1 and the two links of 0-1-9. b covers nodes 2
        // and 3 and the three links of 0-2-3-9. That gives 5 nodes and 5 links, the 10 elements
        // checked below.
        const double c = 2 * r.ends, a = r.first + 2 * r.link, b = 2 * r.second + 3 * r.link;
        const ExactReliability exact(n, 0, 9);
        EXPECT_EQ(exact.ElementCount(), 10) << r.name;
        for (double t : {0.0, 1e3, 1e4, 1e5, 1e8, 1e10}) {
            // 1 + expm1(-a t) * -expm1(-b t) equals 1 - (1 - e^(-a t)) (1 - e^(-b t)), written so
            // that small failure probabilities stay precise.
            const double expected = std::exp(-c * t) * (1.0 + std::expm1(-a * t) * -std::expm1(-b * t));
            ExpectRelativeNear(exact.Reliability(t), expected, 1e-12, std::string(r.name) + " t " + std::to_string(t));
        }
        // Expanding R into e^(-(a+c)t) + e^(-(b+c)t) - e^(-(a+b+c)t) and integrating each term
        // gives this mean time to failure.
        ExpectRelativeNear(exact.Mttf(), 1.0 / (a + c) + 1.0 / (b + c) - 1.0 / (a + b + c), 1e-9, r.name);
    }
}

// Nodes s = 0, x = 1, y = 2, e = 3; links s-x, s-y, x-y, x-e, y-e, all at rate l.
// With p = e^(-l t), X and Y the survival of nodes x and y:
// R = S E [(X + Y) p^2 + X Y (2 p^3 - 5 p^4 + 2 p^5)].
TEST(ExactReliability, BridgeMatchesTheClosedForm)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1), Link(n, 0, 2), Link(n, 1, 2), Link(n, 1, 3), Link(n, 2, 3);
    n.jfr[0] = 1e-5, n.jfr[1] = 4e-5, n.jfr[2] = 9e-5, n.jfr[3] = 2e-5, n.frtie = 3e-5;
    const double ends = n.jfr[0] + n.jfr[3], x = n.jfr[1], y = n.jfr[2], l = n.frtie;
    const ExactReliability exact(n, 0, 3);
    // The four nodes and five links make the 9 elements.
    EXPECT_EQ(exact.ElementCount(), 9);
    for (double t : kTimes) {
        const double p = std::exp(-l * t), X = std::exp(-x * t), Y = std::exp(-y * t);
        const double expected =
            std::exp(-ends * t) * ((X + Y) * p * p + X * Y * (2 * std::pow(p, 3) - 5 * std::pow(p, 4) + 2 * std::pow(p, 5)));
        ExpectRelativeNear(exact.Reliability(t), expected, 1e-12, "t " + std::to_string(t));
    }
    // Each exponential term of R integrates to the reciprocal of its rate with the same
    // coefficient. The term X p^2 carries rate ends + x + 2l, and the five-link term carries rate
    // ends + x + y + 5l.
    const double mttf = 1 / (ends + x + 2 * l) + 1 / (ends + y + 2 * l) + 2 / (ends + x + y + 3 * l) -
                        5 / (ends + x + y + 4 * l) + 2 / (ends + x + y + 5 * l);
    ExpectRelativeNear(exact.Mttf(), mttf, 1e-9, "MTTF");
}

TEST(ExactReliability, DefaultNetworkFigures)
{
    const ExactReliability a(DefaultNetwork(), 0, 8);
    EXPECT_EQ(a.ElementCount(), 27);
    EXPECT_NEAR(a.Mttf(), 6233.285, 0.0005);
    EXPECT_NEAR(a.Reliability(5000), 0.48652, 0.000005);
    const ExactReliability b(DefaultNetwork(), 2, 5);
    EXPECT_NEAR(b.Mttf(), 6094.203, 0.0005);
    EXPECT_NEAR(b.Reliability(5000), 0.48333, 0.000005);
}

std::string RunRefusal(const NetworkDescription& n, int32_t start, int32_t end)
{
    ModelState state;
    state.jstart = start;
    state.jend = end;
    state.ntests = 1;
    ModelRun run;
    try {
        run(state, n);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

std::string ExactRefusal(const NetworkDescription& n, int32_t start, int32_t end)
{
    try {
        ExactReliability exact(n, start, end);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// The largest diagram the search for one found among networks with 144 paths.
TEST(ExactReliability, WorstAcceptedNetworkIsServedAndItsMttfIsTheIntegralOfItsCurve)
{
    const ExactReliability exact(WorstAcceptedNetwork(), 0, 9);
    EXPECT_EQ(ReferencePaths(WorstAcceptedNetwork().connectivity, 0, 9).size(), 144u);
    EXPECT_EQ(RunRefusal(WorstAcceptedNetwork(), 0, 9), "");  // a run accepts it
    EXPECT_EQ(exact.ElementCount(), 45);
    EXPECT_GT(exact.DiagramSize(), 5000);
    // At time 0 the value must be exactly 1. From 1000 to 100000 in steps of 1000, the curve must
    // fall strictly at each step and stay above 0.
    EXPECT_EQ(exact.Reliability(0.0), 1.0);
    double previous = 1.0;
    for (double t = 1000; t <= 100000; t += 1000) {
        const double r = exact.Reliability(t);
        EXPECT_LT(r, previous) << "t " << t;
        EXPECT_GT(r, 0.0) << "t " << t;
        previous = r;
    }
    // Gauss-Kronrod on [0, 1) after t = s / (1 - s) * mttf: another rule and another map.
    const double m = exact.Mttf();
    // t = s / (1 - s) * m maps [0, 1) onto [0, infinity) with dt = m / (1 - s)^2 ds. For example,
    // s = 0.5 gives t = m with weight 4m. At s = 1 the integrand is set to 0.
    const auto integrand = [&](double s) {
        const double u = 1.0 - s;
        return s >= 1.0 ? 0.0 : exact.Reliability(s / u * m) * m / (u * u);
    };
    // The rule uses 61 points, at most 15 levels of subdivision and a tolerance of 1e-13.
    const double check = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(integrand, 0.0, 1.0, 15, 1e-13);
    ExpectRelativeNear(m, check, 1e-10, "worst network MTTF");
}

// The default network's diagram between nodes 0 and 8 has 345 decisions: a
// budget one decision or a few bytes short refuses it, naming the limit; one
// it fits builds the same diagram as the default budget.
TEST(ExactReliability, RefusesADiagramThatOutgrowsItsBudget)
{
    using Limit = ExactLimitError::Limit;
    struct Case {
        const char* name;
        ExactBudget budget;
        const char* message;  // "" for accepted
        Limit limit;
        double allowed;
    };
    // A budget of 344 decisions, 20000 bytes or 0 decisions must be refused with the exact
    // message, the limit that tripped and the allowed amount. A budget of exactly 345 decisions
    // must build the same diagram as the default budget.
    const std::vector<Case> cases = {
        {"one decision short", {344, kExactBudget.bytes},
         "The diagram between node 0 and node 8 grew past 344 decisions while it was built; the exact engine "
         "builds diagrams of at most 344 decisions",
         Limit::Decisions, 344},
        {"bytes short", {kExactBudget.decisions, 20000},
         "The diagram between node 0 and node 8 grew past 20000 bytes while it was built; the exact engine "
         "builds diagrams of at most 20000 bytes",
         Limit::Bytes, 20000},
        {"no decision at all", {0, kExactBudget.bytes},
         "The diagram between node 0 and node 8 grew past 0 decisions while it was built; the exact engine "
         "builds diagrams of at most 0 decisions",
         Limit::Decisions, 0},
        {"exactly its decisions", {345, kExactBudget.bytes}, "", Limit::Decisions, 0},
    };
    const ExactReliability full(DefaultNetwork(), 0, 8);
    ASSERT_EQ(full.DiagramSize(), 345);
    for (const Case& c : cases) {
        try {
            const ExactReliability exact(DefaultNetwork(), 0, 8, c.budget);
            // Only the accepted case has an empty message, so an accepted refusal case fails here.
            // Its limit and allowed fields are never read.
            EXPECT_STREQ("", c.message) << c.name << ": accepted";
            EXPECT_EQ(exact.DiagramSize(), full.DiagramSize()) << c.name;
            EXPECT_EQ(exact.Mttf(), full.Mttf()) << c.name;
        } catch (const ExactLimitError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
            EXPECT_EQ(e.Which(), c.limit) << c.name;
            EXPECT_EQ(e.Allowed(), c.allowed) << c.name;
        }
    }
}

// A run accepts it; its diagram fits the budget but would keep more values
// at a time than an evaluation holds.
TEST(ExactReliability, RefusesADiagramThatKeepsTooManyValuesAtATime)
{
    // A run must accept this network. The engine must then refuse it for the live values its
    // evaluation would hold, with allowed equal to kMaxLiveValues.
    ASSERT_EQ(RunRefusal(TooWideDiagramNetwork(), 0, 9), "");
    try {
        const ExactReliability exact(TooWideDiagramNetwork(), 0, 9);
        ADD_FAILURE() << "accepted, " << exact.DiagramSize() << " decisions";
    } catch (const ExactLimitError& e) {
        EXPECT_STREQ(e.what(), "The diagram between node 0 and node 9 keeps 4208 values at a time; an evaluation "
                               "holds at most 4096");
        EXPECT_EQ(e.Which(), ExactLimitError::Limit::LiveValues);
        EXPECT_EQ(e.Allowed(), ExactReliability::kMaxLiveValues);
    }
}

// The largest diagrams known among networks a run accepts stay within the default budget.
TEST(ExactReliability, LargestKnownDiagramsFitTheBudget)
{
    struct Case {
        const char* name;
        NetworkDescription network;
        int32_t decisions;
    } cases[] = {
        {"worst of the random search", WorstAcceptedNetwork(), 9982},
        {"climbed from it", ClimbedNetwork(), kClimbedNetworkDecisions},
    };
    // Each of these networks must be accepted by a run. Their diagrams must keep the stated sizes
    // and give a positive mean time to failure.
    for (const Case& c : cases) {
        ASSERT_EQ(RunRefusal(c.network, 0, 9), "") << c.name << ": a run accepts it";
        const ExactReliability exact(c.network, 0, 9);
        EXPECT_EQ(exact.DiagramSize(), c.decisions) << c.name;
        EXPECT_GT(exact.Mttf(), 0.0) << c.name;
    }
}

TEST(ExactReliability, TwoThreadsEvaluateOneDiagramAlike)
{
    const ExactReliability exact(WorstAcceptedNetwork(), 0, 9);
    std::vector<double> alone, first, second;
    // 2001 times from 0 to 50000 in steps of 25 are evaluated first on this thread alone. Both
    // threads then evaluate the same const engine at once and must match these values bit for bit.
    for (int32_t i = 0; i <= 2000; ++i) alone.push_back(exact.Reliability(25.0 * i));
    const auto curve = [&](std::vector<double>& out) {
        for (int32_t i = 0; i <= 2000; ++i) out.push_back(exact.Reliability(25.0 * i));
    };
    std::thread a(curve, std::ref(first)), b(curve, std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

TEST(ExactReliability, RefusesWhatARunRefusesWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(NetworkDescription&)> edit;
        int32_t start, end;
    };
    const auto keep = [](NetworkDescription&) {};
    // Node rates become 1e-16 and the link rate 1e-18.
    const auto tiny_rates = [](NetworkDescription& n) {
        for (double& r : n.jfr) r = 1e-16;
        n.frtie = 1e-18;
    };
    const std::vector<Case> cases = {
        {"start -1", keep, -1, 8},
        {"end 10", keep, 0, 10},
        {"start 10 before a bad end", keep, 10, -3},
        {"start equals end", keep, 4, 4},
        {"node rate 0", [](NetworkDescription& n) { n.jfr[3] = 0; }, 0, 8},
        {"node rate NaN", [](NetworkDescription& n) { n.jfr[0] = NAN; }, 0, 8},
        {"link rate infinite", [](NetworkDescription& n) { n.frtie = INFINITY; }, 0, 8},
        {"rates add up to infinity", [](NetworkDescription& n) { for (double& r : n.jfr) r = 1e308; }, 0, 8},
        {"bad node before bad rate", [](NetworkDescription& n) { n.jfr[2] = -1; }, 0, 12},
        {"bad rate before equal nodes", [](NetworkDescription& n) { n.jfr[2] = -1; }, 5, 5},
        {"no path", [](NetworkDescription& n) { for (auto& row : n.connectivity) row[8] = 0; }, 0, 8},
        {"more than 144 paths", [](NetworkDescription& n) { n = CompleteNetwork(); }, 0, 8},
        {"more than 144 paths and 45 elements and tiny rates",
         [&](NetworkDescription& n) { n = CompleteNetwork(), tiny_rates(n); }, 2, 7},
        {"more than 45 elements", [](NetworkDescription& n) { n = OnePathManyLinks(); }, 0, 9},
        {"more than 45 elements and tiny rates", [&](NetworkDescription& n) { n = OnePathManyLinks(), tiny_rates(n); }, 0, 9},
        {"vanishing path rate", tiny_rates, 0, 8},
        {"one slow path among fast ones",
         [](NetworkDescription& n) { n.jfr[0] = n.jfr[7] = n.jfr[8] = n.frtie = 1e-12; }, 0, 8},
    };
    for (const Case& c : cases) {
        NetworkDescription n = DefaultNetwork();
        c.edit(n);
        const std::string expected = RunRefusal(n, c.start, c.end);
        // Each edited network must be refused by a run, so the comparison always concerns a real
        // message.
        ASSERT_FALSE(expected.empty()) << c.name << ": a run accepts it";
        EXPECT_EQ(ExactRefusal(n, c.start, c.end), expected) << c.name;
    }
}

// On random matrices the engine refuses exactly when a run does.
TEST(ExactReliability, AcceptsWhatARunAccepts)
{
    std::mt19937 rng(44);
    int32_t accepted = 0, refused = 0;
    for (int32_t trial = 0; trial < 300; ++trial) {
        const NetworkDescription n = RandomNetwork(rng, 0.15 + 0.05 * (trial % 8));
        // Start and end are drawn independently and may be equal. The engine must give the same
        // message as the run, or accept when the run accepts.
        const int32_t start = static_cast<int32_t>(rng() % kNodeCount), end = static_cast<int32_t>(rng() % kNodeCount);
        const std::string expected = RunRefusal(n, start, end);
        EXPECT_EQ(ExactRefusal(n, start, end), expected) << "trial " << trial;
        ++(expected.empty() ? accepted : refused);
    }
    // Both outcomes must occur more than 50 times in the 300 draws.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 50);
}

}  // namespace
