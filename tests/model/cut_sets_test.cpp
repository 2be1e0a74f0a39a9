/*
 * Checks the minimal cut set search against a brute force over a StateSpace, whose paths are bit
 * masks of elements. BruteMinimalCuts walks every subset up to a given size and keeps those that
 * meet every path and lose that property when any one element is dropped. AsBrute turns the
 * engine's sets, which index exact.Elements(), into masks in the brute force's numbering, so the
 * two lists can be compared as maps from mask to probability. Further tests cover the order of
 * each list, the effect of the limits, the agreement of the diagram search with the path table
 * search, and the refusal of bad orders and times.
 */
#include "model/cut_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/exception.h"
#include "model/elements.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/state_space.h"

using namespace velmira;

namespace {

// The minimal failing sets by brute force: the sets of failed elements that
// leave no path working while every one of them is needed, over every subset
// of at most max_order elements.
std::vector<uint64_t> BruteMinimalCuts(const StateSpace& s, int32_t max_order)
{
    // A failed set cuts when it shares at least one element with every path mask. Any superset of
    // a cut is therefore also a cut, which is why the minimality test below only needs to drop one
    // element at a time.
    auto cuts = [&](uint64_t failed) {
        for (uint64_t p : s.paths)
            if ((p & failed) == 0) return false;
        return true;
    };
    std::vector<uint64_t> found;
    // Every subset of at most max_order elements, each once: elements added in increasing order.
    std::function<void(uint64_t, int32_t, int32_t)> visit = [&](uint64_t failed, int32_t next, int32_t size) {
        // Sets of size 0 are skipped. Inside the loop, e & -e isolates the lowest set bit and e &=
        // e - 1 clears it, so each element of failed is removed once: for failed = 0b110 the sets
        // tried are 0b100 and 0b010.
        if (size > 0 && cuts(failed)) {
            bool minimal = true;
            for (uint64_t e = failed; e != 0 && minimal; e &= e - 1)
                if (cuts(failed & ~(e & -e))) minimal = false;
            if (minimal) found.push_back(failed);
        }
        // The recursion stops growing a set at max_order. Each index starts after the previous
        // one, so no subset is visited twice.
        if (size == max_order) return;
        for (int32_t i = next; i < s.Count(); ++i) visit(failed | uint64_t{1} << i, i + 1, size + 1);
    };
    visit(0, 0, 0);
    return found;
}

// The cut sets as masks over the brute force's numbering, each with its probability.
std::map<uint64_t, double> AsBrute(const ExactReliability& exact, const StateSpace& s, const CutSets& c)
{
    // The position k in by_order holds sets of order k + 1; each set's size is checked against
    // that. emplace returns false for a mask already present, which flags a set listed twice.
    std::map<uint64_t, double> sets;
    for (size_t k = 0; k < c.by_order.size(); ++k)
        for (const CutSet& cut : c.by_order[k]) {
            EXPECT_EQ(cut.elements.size(), k + 1);
            uint64_t mask = 0;
            // s.Find gives the brute force's bit for the element the cut set names by its index in
            // exact.Elements().
            for (int32_t e : cut.elements) mask |= uint64_t{1} << s.Find(exact.Elements()[e]);
            EXPECT_TRUE(sets.emplace(mask, cut.probability).second) << "listed twice";
        }
    return sets;
}

TEST(CutSets, AllMinimalCutSetsMatchBruteForceWithTheirProbabilities)
{
    for (const SmallNetwork& net : SmallNetworks()) {
        SCOPED_TRACE(net.name);
        const ExactReliability exact(net.network, net.start, net.end);
        const StateSpace s = ReadStateSpace(net.network, net.start, net.end);
        const double t = 25000.0;
        // The test asks for orders 1 and 2 and then for every order at once, which is s.Count().
        for (int32_t order : {1, 2, s.Count()}) {
            const CutSets c = MinimalCutSets(exact, order, t);
            EXPECT_TRUE(c.complete);
            EXPECT_EQ(c.whole_orders, order);
            const std::vector<uint64_t> brute = BruteMinimalCuts(s, order);
            const std::map<uint64_t, double> listed = AsBrute(exact, s, c);
            EXPECT_EQ(c.listed, static_cast<int32_t>(listed.size()));
            ASSERT_EQ(listed.size(), brute.size()) << "order " << order;
            for (uint64_t mask : brute) {
                ASSERT_EQ(listed.count(mask), 1u) << "missing set " << mask;
                // A cut's probability is the product of its elements' failure probabilities 1 -
                // e^(-rate t). With two elements of rate 1e-5 at t = 25000, each term is 1 -
                // e^-0.25, about 0.2212, and the pair gives about 0.0489.
                double failed = 1.0;
                for (int32_t i = 0; i < s.Count(); ++i)
                    if (mask >> i & 1) failed *= 1.0 - std::exp(-s.elements[i].rate * t);
                EXPECT_NEAR(listed.at(mask), failed, 1e-12 * failed);
            }
            // largest is the size of the biggest minimal cut of any order. It decides whether a
            // search limited to a lower order must report that higher orders may remain.
            int32_t largest = 0;
            for (uint64_t mask : BruteMinimalCuts(s, s.Count()))
                largest = std::max(largest, __builtin_popcountll(mask));
            // All orders asked for: the search knows that none is left.
            if (order == s.Count()) {
                EXPECT_TRUE(c.no_higher_orders);
            }
            if (order < largest) {
                EXPECT_FALSE(c.no_higher_orders);
            }
        }
    }
}

// Within each order the probabilities must never rise along the list. The bridge between 0 and 3
// is searched at t = 40000 up to order 4.
TEST(CutSets, EachOrderIsListedMostProbableFirst)
{
    const ExactReliability exact(BridgeNetwork(), 0, 3);
    const CutSets c = MinimalCutSets(exact, 4, 40000.0);
    for (const std::vector<CutSet>& order : c.by_order)
        for (size_t i = 1; i < order.size(); ++i) EXPECT_GE(order[i - 1].probability, order[i].probability);
    // The bridge's cuts: 2 nodes alone, then pairs.
    ASSERT_EQ(c.by_order[0].size(), 2u);
    EXPECT_FALSE(c.by_order[1].empty());
}

TEST(CutSets, DefaultNetworksSinglePointsOfFailureAreItsEnds)
{
    const NetworkDescription n = DefaultNetwork();
    const ExactReliability exact(n, 0, 8);
    // The search covers orders 1 to 3 at t = 5000. Only the two end nodes may appear as
    // single-element cuts, and they are compared by name after sorting.
    const CutSets c = MinimalCutSets(exact, 3, 5000.0);
    ASSERT_TRUE(c.complete);
    std::vector<std::string> singles;
    for (const CutSet& cut : c.by_order[0]) singles.push_back(ElementName(exact.Elements()[cut.elements[0]]));
    std::sort(singles.begin(), singles.end());
    EXPECT_EQ(singles, (std::vector<std::string>{"node 0", "node 8"}));

    // Orders 2 and 3 against brute force over the subsets of at most 3 of its 27 elements.
    const StateSpace s = ReadStateSpace(n, 0, 8, false);
    const std::vector<uint64_t> brute = BruteMinimalCuts(s, 3);
    const std::map<uint64_t, double> listed = AsBrute(exact, s, c);
    EXPECT_EQ(listed.size(), brute.size());
    for (uint64_t mask : brute) EXPECT_EQ(listed.count(mask), 1u) << mask;
}

TEST(CutSets, LimitsCutTheListShortAtAWholeOrder)
{
    const ExactReliability exact(DefaultNetwork(), 0, 8);
    const CutSets whole = MinimalCutSets(exact, 3, 5000.0);
    // through_two counts the sets of orders 1 and 2 in the unlimited search. Order 3 must hold at
    // least one set, or the limit below would not bite.
    const int32_t through_two = static_cast<int32_t>(whole.by_order[0].size() + whole.by_order[1].size());
    ASSERT_GT(whole.by_order[2].size(), 0u);

    CutSetLimits few;
    // With room for one order-3 set, the list still stops after order 2: listed equals
    // through_two, by_order[2] stays empty and whole_orders is 2.
    few.listed = through_two + 1;  // room for orders 1 and 2, not all of 3
    const CutSets listed = MinimalCutSets(exact, 3, 5000.0, few);
    EXPECT_FALSE(listed.complete);
    EXPECT_TRUE(listed.listed_limit);
    EXPECT_EQ(listed.whole_orders, 2);
    EXPECT_EQ(listed.listed, through_two);
    EXPECT_TRUE(listed.by_order[2].empty());
    EXPECT_FALSE(listed.no_higher_orders);

    CutSetLimits short_search;
    // A candidate limit of 30 stops the search before order 3 is done. listed_limit stays false,
    // which shows which limit ended the search.
    short_search.candidates = 30;
    const CutSets searched = MinimalCutSets(exact, 3, 5000.0, short_search);
    EXPECT_FALSE(searched.complete);
    EXPECT_FALSE(searched.listed_limit);
    EXPECT_LT(searched.whole_orders, 3);
    EXPECT_FALSE(searched.no_higher_orders);
}

// Every order at once on the worst accepted network (45 elements, 144 paths):
// each set listed cuts every path of the brute force's own and needs all its
// elements, and those of order <= 3 are all there are.
TEST(CutSets, WorstAcceptedNetworkListsEveryMinimalCutSetOfAnyOrder)
{
    // kMaxCutOrder asks for every order. The brute force runs only to order 3, so sets of higher
    // order are checked only for cutting and minimality, not for being all there are.
    const NetworkDescription n = WorstAcceptedNetwork();
    const ExactReliability exact(n, 0, 9);
    const CutSets c = MinimalCutSets(exact, kMaxCutOrder, 5000.0);
    EXPECT_TRUE(c.complete);
    EXPECT_TRUE(c.no_higher_orders);
    EXPECT_FALSE(c.listed_limit);
    const StateSpace s = ReadStateSpace(n, 0, 9, false);
    auto cuts = [&](uint64_t failed) {
        for (uint64_t p : s.paths)
            if ((p & failed) == 0) return false;
        return true;
    };
    const std::map<uint64_t, double> listed = AsBrute(exact, s, c);
    EXPECT_EQ(static_cast<int32_t>(listed.size()), c.listed);
    for (const auto& [mask, probability] : listed) {
        EXPECT_TRUE(cuts(mask)) << mask;
        // Each listed set must stop cutting when any single element is removed, using the same
        // lowest-bit walk as BruteMinimalCuts.
        for (uint64_t e = mask; e != 0; e &= e - 1) EXPECT_FALSE(cuts(mask & ~(e & -e))) << mask;
    }
    const std::vector<uint64_t> brute = BruteMinimalCuts(s, 3);
    int32_t up_to_three = 0;
    for (int32_t k = 0; k < 3; ++k) up_to_three += static_cast<int32_t>(c.by_order[k].size());
    EXPECT_EQ(up_to_three, static_cast<int32_t>(brute.size()));
    for (uint64_t mask : brute) EXPECT_EQ(listed.count(mask), 1u) << mask;
}

// The decision diagram's search (the one general networks use) against the
// path table's: the same sets, in the same order, with the same
// probabilities, order by order and when a limit cuts the list short.
TEST(CutSets, TheDiagramsSearchListsWhatThePathTablesDoes)
{
    // The systems are the small networks, the default network from 0 to 8 and the worst accepted
    // network from 0 to 9. Each is asked for orders 1, 2 and min(4, element count), both with no
    // limits and with a list limit of 7.
    std::vector<std::pair<std::string, ExactReliability>> systems;
    for (const SmallNetwork& net : SmallNetworks())
        systems.emplace_back(net.name, ExactReliability(net.network, net.start, net.end));
    systems.emplace_back("default", ExactReliability(DefaultNetwork(), 0, 8));
    systems.emplace_back("worst accepted", ExactReliability(WorstAcceptedNetwork(), 0, 9));
    CutSetLimits few;
    few.listed = 7;
    for (const auto& [name, exact] : systems) {
        SCOPED_TRACE(name);
        for (int32_t order : {1, 2, std::min(4, exact.Diagram().element_count)}) {
            for (const CutSetLimits& limits : {CutSetLimits{}, few}) {
                const CutSets paths = MinimalCutSets(exact, order, 30000.0, limits);
                const CutSets diagram = DiagramCutSets(exact.Diagram(), order, 30000.0, limits);
                EXPECT_EQ(diagram.whole_orders, paths.whole_orders) << "order " << order;
                EXPECT_EQ(diagram.complete, paths.complete);
                EXPECT_EQ(diagram.listed_limit, paths.listed_limit);
                EXPECT_EQ(diagram.listed, paths.listed);
                ASSERT_EQ(diagram.by_order.size(), paths.by_order.size());
                for (size_t k = 0; k < paths.by_order.size(); ++k) {
                    ASSERT_EQ(diagram.by_order[k].size(), paths.by_order[k].size()) << "order " << k + 1;
                    for (size_t i = 0; i < paths.by_order[k].size(); ++i) {
                        EXPECT_EQ(diagram.by_order[k][i].elements, paths.by_order[k][i].elements);
                        // The probabilities are compared for exact equality, not closeness, so
                        // both searches must reach bit-identical values.
                        EXPECT_EQ(diagram.by_order[k][i].probability, paths.by_order[k][i].probability);
                    }
                }
            }
        }
    }
}

TEST(CutSets, BadOrdersAndTimesAreRefused)
{
    const ExactReliability exact(BridgeNetwork(), 0, 3);
    // Orders 0, -1 and kMaxCutOrder + 1 must throw, and the message must name the allowed range.
    // After that, a negative time and a NaN time must throw as well.
    for (int32_t order : {0, -1, kMaxCutOrder + 1}) {
        try {
            MinimalCutSets(exact, order, 1.0);
            ADD_FAILURE() << order << " accepted";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("allowed are 1 to 45"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(MinimalCutSets(exact, 2, -1.0), Exception);
    EXPECT_THROW(MinimalCutSets(exact, 2, NAN), Exception);
}

}  // namespace
