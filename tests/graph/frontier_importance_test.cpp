#include "graph/frontier_importance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/diagram_cut_sets.h"
#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "model/exact_reliability.h"
#include "model/importance.h"
#include "tests/core/failing_states.h"
#include "tests/graph/graph_fixtures.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

void ExpectClose(double actual, double expected, double relative, const std::string& what)
{
    if (std::isinf(expected) || std::isnan(expected)) {
        EXPECT_EQ(std::isinf(actual), std::isinf(expected)) << what << ": " << actual;
        EXPECT_EQ(std::isnan(actual), std::isnan(expected)) << what << ": " << actual;
        return;
    }
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected) + 1e-15) << what;
}

void ExpectSameMeasures(const GeneralElementImportance& a, const ElementImportance& b, double relative,
                        const std::string& what)
{
    ExpectClose(a.birnbaum, b.birnbaum, relative, what + " birnbaum");
    ExpectClose(a.criticality, b.criticality, relative, what + " criticality");
    ExpectClose(a.raw, b.raw, relative, what + " RAW");
    ExpectClose(a.rrw, b.rrw, relative, what + " RRW");
    ExpectClose(a.reliability_if_works, b.reliability_if_works, relative, what + " R if works");
    ExpectClose(a.reliability_if_failed, b.reliability_if_failed, relative, what + " R if failed");
}

// The general network's element for one of the ten-node run's: a node is
// itself, a link the converted network's link between the same two nodes
// that can fail (there is one at most).
GeneralElement GeneralOf(const Element& e, const GeneralNetwork& g)
{
    if (e.kind == ElementKind::Node) return {ElementKind::Node, e.node_a};
    for (size_t i = 0; i < g.links.size(); ++i) {
        const GeneralLink& l = g.links[i];
        if (l.rate > 0 && std::min(l.from, l.to) == e.node_b && std::max(l.from, l.to) == e.node_a)
            return {ElementKind::Link, static_cast<int32_t>(i)};
    }
    return {ElementKind::Link, -1};
}

TEST(FrontierImportance, MatchesTheTenNodeEngine)
{
    struct Case {
        std::string name;
        NetworkDescription network;
        int32_t start, end;
    };
    std::vector<Case> cases = {{"default", DefaultNetwork(), 0, 8},
                               {"default", DefaultNetwork(), 2, 5},
                               {"worst accepted", WorstAcceptedNetwork(), 0, 9}};
    std::mt19937 rng(4);
    while (cases.size() < 8) {
        const NetworkDescription n = RandomNetwork(rng, 0.25);  // asymmetric: directed links
        try {
            const ExactReliability check(n, 0, 9);
        } catch (const Exception&) {
            continue;
        }
        cases.push_back({"random " + std::to_string(cases.size()), n, 0, 9});
    }
    for (const Case& c : cases) {
        const ExactReliability exact(c.network, c.start, c.end);
        const GeneralNetwork general = FromTenNodeNetwork(c.network);
        const FrontierDiagram diagram(general, c.start, c.end);
        for (double t : {0.0, 1000.0, 5000.0, 20000.0}) {
            const std::string at = c.name + " " + std::to_string(c.start) + " -> " + std::to_string(c.end) + " t " +
                                   std::to_string(t);
            const ImportanceAtTime expected = ImportanceAt(exact, t);
            const GeneralImportanceAtTime actual = FrontierImportanceAt(diagram, t);
            ExpectClose(actual.reliability, expected.reliability, 1e-12, at + " R");
            ExpectClose(actual.unreliability, expected.unreliability, 1e-9, at + " 1 - R");
            ASSERT_EQ(actual.elements.size(), diagram.Elements().size());
            std::vector<bool> matched(actual.elements.size(), false);
            for (const ElementImportance& e : expected.elements) {
                const GeneralElement g = GeneralOf(exact.Elements()[static_cast<size_t>(e.element)], general);
                size_t k = 0;
                while (k < actual.elements.size() && !(actual.elements[k].element == g)) ++k;
                ASSERT_LT(k, actual.elements.size()) << at << " " << ElementName(exact.Elements()[e.element]);
                ExpectSameMeasures(actual.elements[k], e, 1e-8, at + " " + ElementName(exact.Elements()[e.element]));
                matched[k] = true;
            }
            // From R alone the same measure, to R's rounding.
            std::vector<double> birnbaum;
            EXPECT_EQ(FrontierBirnbaum(diagram, t, birnbaum), actual.reliability) << at;
            ASSERT_EQ(birnbaum.size(), diagram.Diagram().rates.size());
            for (size_t v = 0; v < birnbaum.size(); ++v)
                EXPECT_NEAR(birnbaum[v],
                            actual.elements[static_cast<size_t>(diagram.Diagram().variable_element[v])].birnbaum, 1e-15)
                    << at << " variable " << v;
            // The converted network's elements off every path: the system does not depend on them.
            for (size_t k = 0; k < matched.size(); ++k)
                if (!matched[k]) {
                    EXPECT_EQ(actual.elements[k].birnbaum, 0.0) << at << " element " << k;
                }
        }
    }
}

// A bridge whose nodes fail, with one link directed: R is linear in each
// element's survival p, so a central difference in p is its Birnbaum
// measure, and the element made perfect, or taken out, gives R if it works or
// has failed.
TEST(FrontierImportance, MatchesDifferencesOfTheReliabilityInEachElement)
{
    GeneralNetwork g = NodesOnly(4, 0.0);
    const double node_rates[] = {1e-5, 4e-5, 9e-5, 2e-5};
    for (int32_t v = 0; v < 4; ++v) g.nodes[static_cast<size_t>(v)].rate = node_rates[v];
    AddLink(g, 0, 1, 3e-5), AddLink(g, 0, 2, 5e-5), AddLink(g, 1, 2, 2e-5, true), AddLink(g, 1, 3, 7e-5),
        AddLink(g, 2, 3, 1e-5);
    const double t = 8000.0;
    const FrontierDiagram diagram(g, 0, 3);
    const GeneralImportanceAtTime at = FrontierImportanceAt(diagram, t);
    ASSERT_EQ(at.elements.size(), 9u);

    const auto rate_of = [](GeneralNetwork& n, const GeneralElement& e) -> double& {
        return e.kind == ElementKind::Node ? n.nodes[static_cast<size_t>(e.index)].rate
                                           : n.links[static_cast<size_t>(e.index)].rate;
    };
    const auto reliability_with_p = [&](const GeneralElement& e, double p) {
        GeneralNetwork changed = g;
        rate_of(changed, e) = -std::log(p) / t;
        return FrontierDiagram(changed, 0, 3).Reliability(t);
    };
    for (const GeneralElementImportance& e : at.elements) {
        const std::string name = (e.element.kind == ElementKind::Node ? "node " : "link ") + std::to_string(e.element.index);
        GeneralNetwork copy = g;
        const double p = std::exp(-rate_of(copy, e.element) * t), h = 0.01 * p;  // p + h stays below 1
        const double slope = (reliability_with_p(e.element, p + h) - reliability_with_p(e.element, p - h)) / (2 * h);
        ExpectClose(e.birnbaum, slope, 1e-9, name + " birnbaum");

        GeneralNetwork perfect = g;
        rate_of(perfect, e.element) = 0.0;
        const double works = FrontierDiagram(perfect, 0, 3).Reliability(t);
        GeneralNetwork without = g;  // a failed node takes its links with it
        if (e.element.kind == ElementKind::Link) {
            without.links.erase(without.links.begin() + e.element.index);
        } else {
            std::vector<GeneralLink> kept;
            for (const GeneralLink& l : without.links)
                if (l.from != e.element.index && l.to != e.element.index) kept.push_back(l);
            without.links = kept;
        }
        const bool end_node = e.element.kind == ElementKind::Node && (e.element.index == 0 || e.element.index == 3);
        const double fails = end_node ? 0.0 : FrontierDiagram(without, 0, 3).Reliability(t);
        ExpectClose(e.reliability_if_works, works, 1e-12, name + " R if works");
        ExpectClose(e.reliability_if_failed, fails, 1e-12, name + " R if failed");
        const double q = 1.0 - at.reliability;
        ExpectClose(e.raw, (1.0 - e.reliability_if_failed) / q, 1e-9, name + " RAW");
        ExpectClose(e.rrw, q / (1.0 - works), 1e-9, name + " RRW");
        ExpectClose(e.criticality, slope * (1.0 - p) / q, 1e-8, name + " criticality");
    }
}

double& RateOf(GeneralNetwork& n, const GeneralElement& e)
{
    return e.kind == ElementKind::Node ? n.nodes[static_cast<size_t>(e.index)].rate
                                       : n.links[static_cast<size_t>(e.index)].rate;
}

// Each of the network's rates at k times 1 + 0.13 k for its k-th element,
// nodes then links, so that a mixed-up element shows.
GeneralNetwork Spread(GeneralNetwork n)
{
    int32_t k = 0;
    for (GeneralNode& node : n.nodes) node.rate *= 1.0 + 0.13 * k++;
    for (GeneralLink& link : n.links) link.rate *= 1.0 + 0.13 * k++;
    return n;
}

// count links between two nodes that never fail, the i-th at rate (1 + i / 16).
GeneralNetwork ParallelLinks(int32_t count, double rate)
{
    GeneralNetwork g = NodesOnly(2, 0.0);
    for (int32_t i = 0; i < count; ++i) AddLink(g, 0, 1, rate * (1.0 + i / 16.0));
    return g;
}

// Where 1 - R(t) has few digits or none: the element failing most at
// 1 - p = 1E-12 (1 - R about 1E-24 where two must fail), and parallel links
// whose 1 - R is about 1E-300 or a subnormal near 1E-310 (45 bits of the 53
// left). U and every ratio over it against sums over the failing states
// alone; the Birnbaum measure to the rounding of 1 - R(t | failed), the
// smaller of its nodes' children's values.
TEST(FrontierImportance, MeasuresKeepTheirDigitsWhereRIsNearOne)
{
    GeneralNetwork bridge = NodesOnly(4, 1e-5);
    AddLink(bridge, 0, 1, 3e-5), AddLink(bridge, 0, 2, 5e-5), AddLink(bridge, 1, 2, 2e-5, true),
        AddLink(bridge, 1, 3, 7e-5), AddLink(bridge, 2, 3, 1e-5);
    GeneralNetwork series = NodesOnly(3, 1e-5);
    AddLink(series, 0, 1, 2e-5), AddLink(series, 1, 2, 2e-5);
    const struct {
        const char* name;
        GeneralNetwork network;
        int32_t start, end;
        double t;  // 0: where the element failing most has 1 - p = 1E-12
        double relative;
    } cases[] = {
        {"series with its nodes", Spread(series), 0, 2, 0.0, 1e-12},
        {"three parallel links", ParallelLinks(3, 1e-4), 0, 1, 0.0, 1e-12},
        {"bridge with its nodes, one link directed", Spread(bridge), 0, 3, 0.0, 1e-12},
        {"cycle with its nodes", Spread(Cycle(5, 1e-4, 2e-4)), 0, 2, 0.0, 1e-12},
        {"3 x 3 grid of perfect nodes", Spread(Grid(3, 3, 0.0, 1e-4)), 0, 8, 0.0, 1e-12},
        {"parallel links at 1E-300", ParallelLinks(15, 7.08e-21), 0, 1, 1.0, 1e-13},
        {"parallel links in the subnormals", ParallelLinks(16, 2.93e-20), 0, 1, 1.0, 1e-11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FrontierDiagram diagram(c.network, c.start, c.end);
        std::vector<double> rates;
        GeneralNetwork copy = c.network;
        for (const GeneralElement& e : diagram.Elements()) rates.push_back(RateOf(copy, e));
        const double t = c.t > 0.0 ? c.t : 1e-12 / *std::max_element(rates.begin(), rates.end());
        const ElementOdds odds = OddsAt(rates, t);
        const FailingStates f = SumFailingStates(odds, [&](uint64_t state) {
            std::vector<double> lives(c.network.nodes.size() + c.network.links.size(), 1.0);
            for (size_t i = 0; i < diagram.Elements().size(); ++i) {
                const GeneralElement& e = diagram.Elements()[i];
                const size_t place =
                    e.kind == ElementKind::Node ? size_t(e.index) : c.network.nodes.size() + size_t(e.index);
                lives[place] = (state >> i & 1) ? 1.0 : 0.0;
            }
            return ReferenceTimeToFailure(c.network, lives, c.start, c.end) > 0.5;
        });
        ASSERT_GT(f.unreliability, 0.0);

        const GeneralImportanceAtTime at = FrontierImportanceAt(diagram, t);
        std::vector<double> values;
        EXPECT_EQ(diagram.Unreliability(t, values), at.unreliability);
        EXPECT_LE(std::fabs(at.unreliability - f.unreliability), c.relative * f.unreliability)
            << at.unreliability << " against " << f.unreliability;
        ASSERT_EQ(at.elements.size(), rates.size());
        for (size_t i = 0; i < rates.size(); ++i) {
            const GeneralElementImportance& e = at.elements[i];
            const std::string name = std::string(e.element.kind == ElementKind::Node ? "node " : "link ") +
                                     std::to_string(e.element.index);
            const double rounding = 1e-14 * f.if_failed[i], share = odds.fails[i] / f.unreliability;
            EXPECT_NEAR(e.birnbaum, f.birnbaum[i], c.relative * f.birnbaum[i] + rounding) << name;
            EXPECT_NEAR(e.criticality, f.birnbaum[i] * share, (c.relative * f.birnbaum[i] + rounding) * share) << name;
            EXPECT_NEAR(e.raw, f.if_failed[i] / f.unreliability, c.relative * f.if_failed[i] / f.unreliability) << name;
            if (f.if_works[i] == 0.0) {
                EXPECT_EQ(e.rrw, INFINITY) << name << ": with it working the system cannot fail";
            } else {
                EXPECT_NEAR(e.rrw, f.unreliability / f.if_works[i], c.relative * f.unreliability / f.if_works[i])
                    << name;
            }
        }
    }
}

// An element the system cannot depend on (off every path) has no weight:
// Birnbaum 0, criticality 0, both worths 1.
TEST(FrontierImportance, AnElementOffEveryPathHasNoImportance)
{
    GeneralNetwork g = Cycle(4, 1e-4, 2e-4);
    g.nodes.push_back({"spur", 3e-4, {}, {}, {}});
    AddLink(g, 2, 4, 5e-4);  // a dead end: a path through it comes back the way it came
    const FrontierDiagram diagram(g, 0, 2);
    const GeneralImportanceAtTime at = FrontierImportanceAt(diagram, 3000.0);
    int32_t spurs = 0;
    for (const GeneralElementImportance& e : at.elements) {
        const bool spur = (e.element.kind == ElementKind::Node && e.element.index == 4) ||
                          (e.element.kind == ElementKind::Link && e.element.index == 4);
        if (!spur) {
            EXPECT_GT(e.birnbaum, 0.0);
            continue;
        }
        ++spurs;
        EXPECT_EQ(e.birnbaum, 0.0);
        EXPECT_EQ(e.criticality, 0.0);
        EXPECT_EQ(e.raw, 1.0);
        EXPECT_EQ(e.rrw, 1.0);
        EXPECT_EQ(e.reliability_if_works, at.reliability);
    }
    EXPECT_EQ(spurs, 2);
}

// At t = 0 nothing has failed: R = 1 to the last bit, so the ratios over
// 1 - R are not finite; a negative or unbounded time is refused.
TEST(FrontierImportance, AtTimeZeroTheRatiosAreNotFiniteAndBadTimesAreRefused)
{
    const FrontierDiagram diagram(Grid(3, 3, 1e-4, 2e-4), 0, 8);
    const GeneralImportanceAtTime zero = FrontierImportanceAt(diagram, 0.0);
    EXPECT_EQ(zero.reliability, 1.0);
    EXPECT_EQ(zero.unreliability, 0.0);
    for (const GeneralElementImportance& e : zero.elements) {
        EXPECT_TRUE(std::isnan(e.criticality));
        EXPECT_TRUE(std::isinf(e.raw) || std::isnan(e.raw));
    }
    for (double t : {-1.0, double(INFINITY), double(NAN)}) {
        std::vector<double> birnbaum;
        EXPECT_THROW(FrontierImportanceAt(diagram, t), Exception) << t;
        EXPECT_THROW(FrontierBirnbaum(diagram, t, birnbaum), Exception) << t;
    }
    try {
        FrontierImportanceAt(diagram, -1.0);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The mission time of the importance measures is -1; it must be a finite time of 0 or more");
    }
}

}  // namespace

namespace velmira {
namespace {

// Whether the system works with the elements of failed (indices in
// Elements(), nodes then links as in the reference's lifetimes) failed.
bool WorksWithout(const GeneralNetwork& n, const FrontierDiagram& d, const std::vector<int32_t>& failed, int32_t start,
                  int32_t end)
{
    std::vector<double> lives(n.nodes.size() + n.links.size(), 1.0);
    for (int32_t e : failed) {
        const GeneralElement& g = d.Elements()[size_t(e)];
        lives[g.kind == ElementKind::Node ? size_t(g.index) : n.nodes.size() + size_t(g.index)] = 0.0;
    }
    return ReferenceTimeToFailure(n, lives, start, end) > 0.5;
}

// Random networks with node failures and directed links: the cut sets the
// diagram lists are, up to order 3, exactly the minimal ones a search over
// every set of failed elements finds, and a search cut short says so.
TEST(FrontierCutSets, ListEveryMinimalCutSetOfRandomNetworks)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        const GeneralNetwork n = RandomGraph(rng, 6, 5, 0.3);
        const FrontierDiagram d(n, 0, 5);
        const int32_t count = int32_t(d.Elements().size());
        std::set<std::vector<int32_t>> brute;
        std::vector<int32_t> set;
        std::function<void(int32_t)> visit = [&](int32_t next) {
            if (!set.empty() && !WorksWithout(n, d, set, 0, 5)) {
                bool minimal = true;
                for (size_t skip = 0; skip < set.size() && minimal; ++skip) {
                    std::vector<int32_t> less = set;
                    less.erase(less.begin() + long(skip));
                    minimal = WorksWithout(n, d, less, 0, 5);
                }
                if (minimal) brute.insert(set);
                return;  // a superset of a cut set is never minimal
            }
            if (set.size() == 3) return;
            for (int32_t e = next; e < count; ++e) {
                set.push_back(e);
                visit(e + 1);
                set.pop_back();
            }
        };
        visit(0);

        const CutSets c = DiagramCutSets(d.Diagram(), 3, 700.0);
        EXPECT_TRUE(c.complete);
        std::set<std::vector<int32_t>> listed;
        for (size_t k = 0; k < c.by_order.size(); ++k)
            for (const CutSet& cut : c.by_order[k]) {
                EXPECT_EQ(cut.elements.size(), k + 1);
                double p = 1.0;
                for (int32_t e : cut.elements) {
                    const GeneralElement& g = d.Elements()[size_t(e)];
                    const double rate = g.kind == ElementKind::Node ? n.nodes[size_t(g.index)].rate : n.links[size_t(g.index)].rate;
                    p *= 1.0 - std::exp(-rate * 700.0);
                }
                EXPECT_NEAR(cut.probability, p, 1e-12 * p);
                listed.insert(cut.elements);
            }
        EXPECT_EQ(listed, brute) << "round " << round;
        EXPECT_EQ(c.listed, int32_t(brute.size()));

        CutSetLimits short_search;
        short_search.candidates = 3;
        const CutSets cut_short = DiagramCutSets(d.Diagram(), 3, 700.0, short_search);
        EXPECT_FALSE(cut_short.complete);
        EXPECT_LT(cut_short.whole_orders, 3);
        EXPECT_FALSE(cut_short.no_higher_orders);
    }
}

}  // namespace
}  // namespace velmira
