/*
 * Checks the importance measures and MTTF sensitivities of ExactReliability in three ways: against
 * brute-force sums over every state of small networks, against closed forms for series, parallel
 * and bridge networks, and against a central difference of the engine's own MTTF. Each
 * table-driven test builds an ExactReliability and a StateSpace for the same network and end
 * nodes. It then uses MatchElements to map the model's element order onto the brute force's before
 * comparing values element by element. Further tests cover reliability near one, an element no
 * minimal path needs, time zero and refused times.
 */
#include "model/importance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "model/elements.h"
#include "tests/core/failing_states.h"
#include "tests/model/network_fixtures.h"
#include "tests/model/state_space.h"

using namespace velmira;

namespace {

// The table's small networks and a few random ones of at most 12 elements.
std::vector<SmallNetwork> Networks()
{
    // Starts from the fixture list and appends exactly four random networks; the fixed seed draws
    // the same four on every run.
    std::vector<SmallNetwork> networks = SmallNetworks();
    std::mt19937 rng(20261216);
    int32_t random = 0;
    while (random < 4) {
        const NetworkDescription n = RandomNetwork(rng, 0.12);
        const int32_t start = static_cast<int32_t>(rng() % kNodeCount);
        // Adding 1 to kNodeCount - 1 to start, modulo kNodeCount, never lands on start: with 10
        // nodes, start 7 and a draw of 4 give (7 + 1 + 4) % 10 = 2.
        const int32_t end = (start + 1 + static_cast<int32_t>(rng() % (kNodeCount - 1))) % kNodeCount;
        const StateSpace s = ReadStateSpace(n, start, end);
        // A rejected draw does not count, so the loop retries until four pass: at least one path,
        // at most 144 paths, and 4 to 12 elements, which keeps the enumeration of every state
        // small.
        if (s.paths.empty() || s.paths.size() > 144 || s.Count() < 4 || s.Count() > 12) continue;
        networks.push_back({"random", n, start, end});
        ++random;
    }
    return networks;
}

// Each element of the model's list found in the brute force's, and no other.
std::vector<int32_t> MatchElements(const ExactReliability& exact, const StateSpace& s)
{
    // The model and the brute force must list the same number of elements before the mapping below
    // means anything.
    EXPECT_EQ(exact.ElementCount(), s.Count());
    std::vector<int32_t> brute;
    for (const Element& e : exact.Elements()) {
        // Find returns a negative index for an element the brute force does not know, which the
        // next check reports; brute[i] is the brute-force index of the model's element i.
        brute.push_back(s.Find(e));
        EXPECT_GE(brute.back(), 0) << ElementName(e);
    }
    return brute;
}

// The tolerance is relative to the expected value, with a floor of 1E-15 so that an expected 0
// does not demand bit-exact equality.
void ExpectClose(double actual, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(actual, expected, relative * std::abs(expected) + 1e-15) << what;
}

TEST(Importance, EveryMeasureAtATimeMatchesBruteForceOverAllStates)
{
    for (const SmallNetwork& net : Networks()) {
        SCOPED_TRACE(std::string(net.name) + " " + std::to_string(net.start) + " -> " + std::to_string(net.end));
        const ExactReliability exact(net.network, net.start, net.end);
        const StateSpace s = ReadStateSpace(net.network, net.start, net.end);
        const std::vector<int32_t> brute = MatchElements(exact, s);
        // A tenth of the MTTF, the MTTF and four times it, so R is checked from near one down to
        // small.
        for (double t : {0.1 * exact.Mttf(), exact.Mttf(), 4.0 * exact.Mttf()}) {
            // p holds each brute-force element's survival probability at t, indexed as the state
            // space lists them.
            const std::vector<double> p = Survivals(s, t);
            const double r = BruteReliability(s, p);
            const ImportanceAtTime at = ImportanceAt(exact, t);
            ExpectClose(at.reliability, r, 1e-12, "R");
            // From R alone the same measure, to R's rounding.
            DiagramPasses passes;
            std::vector<double> by_variable(exact.Diagram().rates.size());
            // DiagramBirnbaum must return exactly the R that ImportanceAt reports;
            // variable_element maps each diagram variable to the element whose Birnbaum measure it
            // must match.
            EXPECT_EQ(DiagramBirnbaum(exact.Diagram(), t, passes, by_variable.data()), at.reliability);
            for (size_t v = 0; v < by_variable.size(); ++v)
                EXPECT_NEAR(by_variable[v], at.elements[exact.Diagram().variable_element[v]].birnbaum, 1e-15) << v;
            // Looser than R's tolerance because 1 - R loses relative digits when R is near one.
            ExpectClose(at.unreliability, 1.0 - r, 1e-9, "1 - R");
            ASSERT_EQ(at.elements.size(), brute.size());
            for (size_t i = 0; i < brute.size(); ++i) {
                const ElementImportance& e = at.elements[i];
                const int32_t b = brute[i];
                const std::string name = ElementName(exact.Elements()[i]) + " at t = " + std::to_string(t);
                // Forcing element b to 1 or 0 gives R given that it works or has failed; their
                // difference is the Birnbaum measure.
                const double works = BruteReliability(s, p, b, 1), fails = BruteReliability(s, p, b, 0);
                EXPECT_EQ(e.element, static_cast<int32_t>(i));
                ExpectClose(e.reliability_if_works, works, 1e-12, name + " R | works");
                ExpectClose(e.reliability_if_failed, fails, 1e-12, name + " R | failed");
                EXPECT_NEAR(e.birnbaum, works - fails, 1e-12) << name;
                // Criticality is Birnbaum times (1 - p) over 1 - R, RAW is (1 - R | failed) over 1
                // - R, and RRW is 1 - R over (1 - R | works).
                ExpectClose(e.criticality, (works - fails) * (1.0 - p[b]) / (1.0 - r), 1e-9, name + " criticality");
                ExpectClose(e.raw, (1.0 - fails) / (1.0 - r), 1e-9, name + " RAW");
                ExpectClose(e.rrw, (1.0 - r) / (1.0 - works), 1e-9, name + " RRW");
            }
        }
    }
}

// Within relative of expected, exactly 0 where it is, infinite where it is.
void ExpectRelative(double actual, double expected, double relative, const std::string& what)
{
    // A relative bound is useless at 0, where it allows nothing, and at infinity, where inf - inf
    // is NaN, so those cases must match exactly.
    if (expected == 0.0 || std::isinf(expected)) {
        EXPECT_EQ(actual, expected) << what;
        return;
    }
    EXPECT_LE(std::abs(actual - expected), relative * std::abs(expected))
        << what << ": " << actual << " against " << expected;
}

// Where the element failing most has 1 - p = 1E-12, 1 - R(t) keeps a few
// digits at most (none for the parallel pair and the bridge, whose 1 - R is
// about 1E-24): U and every ratio over it against sums over the failing
// states alone. The Birnbaum measure is a sum of differences of the nodes'
// children, each exact to the rounding of the smaller child: relatively
// exact but for an element whose effect is far below 1 - R(t | failed).
TEST(Importance, MeasuresKeepTheirDigitsWhereRIsNearOne)
{
    for (const SmallNetwork& net : Networks()) {
        SCOPED_TRACE(std::string(net.name) + " " + std::to_string(net.start) + " -> " + std::to_string(net.end));
        const ExactReliability exact(net.network, net.start, net.end);
        const StateSpace s = ReadStateSpace(net.network, net.start, net.end);
        const std::vector<int32_t> brute = MatchElements(exact, s);
        const std::vector<double> rates = Rates(s);
        // Dividing by the largest rate makes every element's rate times t at most 1E-12.
        const double t = 1e-12 / *std::max_element(rates.begin(), rates.end());
        const ElementOdds odds = OddsAt(rates, t);
        // The predicate says which states the system works in; the sums are taken over the failing
        // states, which keeps the digits that 1 - R would lose.
        const FailingStates f = SumFailingStates(odds, [&s](uint64_t state) { return s.works[state] != 0; });

        const ImportanceAtTime at = ImportanceAt(exact, t);
        ExpectRelative(at.unreliability, f.unreliability, 1e-12, "U");
        // All three routes to U must agree bit for bit with what ImportanceAt reports.
        EXPECT_EQ(exact.Unreliability(t), at.unreliability);
        std::vector<double> values;
        EXPECT_EQ(DiagramUnreliability(exact.Diagram(), t, values), at.unreliability);
        for (size_t i = 0; i < brute.size(); ++i) {
            const ElementImportance& e = at.elements[i];
            const size_t b = static_cast<size_t>(brute[i]);
            const std::string name = ElementName(exact.Elements()[i]);
            // Absolute slack in proportion to the element's unreliability given that it failed, so
            // a measure far below that value is held only to its rounding.
            const double rounding = 1e-14 * f.if_failed[b];
            EXPECT_NEAR(e.birnbaum, f.birnbaum[b], 1e-12 * f.birnbaum[b] + rounding) << name;
            // Criticality is Birnbaum times the element's failure probability over U, so its
            // tolerance is Birnbaum's scaled by the same factor.
            EXPECT_NEAR(e.criticality, f.birnbaum[b] * odds.fails[b] / f.unreliability,
                        (1e-12 * f.birnbaum[b] + rounding) * odds.fails[b] / f.unreliability)
                << name;
            ExpectRelative(e.raw, f.if_failed[b] / f.unreliability, 1e-12, name + " RAW");
            ExpectRelative(e.rrw, f.unreliability / f.if_works[b], 1e-12, name + " RRW");
        }
    }
}

TEST(Importance, MttfMeasuresMatchTheClosedFormIntegralsOfTheBruteForce)
{
    for (const SmallNetwork& net : Networks()) {
        SCOPED_TRACE(std::string(net.name) + " " + std::to_string(net.start) + " -> " + std::to_string(net.end));
        const ExactReliability exact(net.network, net.start, net.end);
        const StateSpace s = ReadStateSpace(net.network, net.start, net.end);
        const std::vector<int32_t> brute = MatchElements(exact, s);
        const std::vector<double> rates = Rates(s);
        ExpectClose(exact.Mttf(), BruteMttf(s, rates), 1e-9, "MTTF");
        const std::vector<MttfSensitivity> m = MttfSensitivities(exact);
        ASSERT_EQ(m.size(), brute.size());
        for (size_t i = 0; i < brute.size(); ++i) {
            const std::string name = ElementName(exact.Elements()[i]);
            // Setting the element's rate to 0 gives the MTTF if that element never fails.
            std::vector<double> perfect = rates;
            perfect[brute[i]] = 0.0;
            EXPECT_EQ(m[i].element, static_cast<int32_t>(i));
            ExpectClose(m[i].mttf_if_perfect, BruteMttf(s, perfect), 1e-7, name + " MTTF if perfect");
            ExpectClose(m[i].dmttf_drate, BruteMttfByRate(s, rates, brute[i]), 1e-7, name + " dMTTF/drate");
            // The test requires that raising any element's rate never lengthens the MTTF.
            EXPECT_LE(m[i].dmttf_drate, 0.0) << name;
        }
    }
}

// The derivative against a central difference of the engine's own MTTF with
// one rate moved: a check on the sign and the unit that shares no algebra
// with the closed form.
TEST(Importance, MttfDerivativeIsTheSlopeOfTheMttfInTheRate)
{
    const NetworkDescription n = BridgeNetwork();
    const ExactReliability exact(n, 0, 3);
    const std::vector<MttfSensitivity> m = MttfSensitivities(exact);
    for (size_t i = 0; i < m.size(); ++i) {
        const Element& e = exact.Elements()[i];
        // Only nodes are moved, since jfr gives each node its own rate, while frtie is one rate
        // for every link.
        if (e.kind != ElementKind::Node) continue;
        // A step of a thousandth of the rate; the central difference's error shrinks with the
        // square of the step.
        const double h = 1e-3 * e.rate;
        NetworkDescription up = n, down = n;
        up.jfr[e.node_a] += h;
        down.jfr[e.node_a] -= h;
        const double slope = (ExactReliability(up, 0, 3).Mttf() - ExactReliability(down, 0, 3).Mttf()) / (2 * h);
        EXPECT_NEAR(m[i].dmttf_drate, slope, 1e-5 * std::abs(slope)) << ElementName(e);
    }
}

// Linear search on kind and both node numbers; the fourth field is ignored. On no match it records
// a failure and returns 0, so callers still index within range.
int32_t IndexOf(const ExactReliability& exact, const Element& wanted)
{
    for (int32_t i = 0; i < exact.ElementCount(); ++i) {
        const Element& e = exact.Elements()[i];
        if (e.kind == wanted.kind && e.node_a == wanted.node_a && e.node_b == wanted.node_b) return i;
    }
    ADD_FAILURE() << "no " << ElementName(wanted);
    return 0;
}

// Survival of an exponential lifetime: a rate of 1E-4 at t = 20000 gives exp(-2), about 0.135.
double P(const Element& e, double t) { return std::exp(-e.rate * t); }

TEST(Importance, SeriesElementMattersAsMuchAsAllTheOthersWork)
{
    const ExactReliability exact(SeriesNetwork(), 0, 2);
    ASSERT_EQ(exact.ElementCount(), 5);
    const double t = 20000.0;
    const ImportanceAtTime at = ImportanceAt(exact, t);
    for (int32_t i = 0; i < 5; ++i) {
        double others = 1.0;
        for (int32_t j = 0; j < 5; ++j)
            if (j != i) others *= P(exact.Elements()[j], t);
        // In series R is the product of all survivals, so the Birnbaum measure of element i is the
        // product of the other four.
        EXPECT_NEAR(at.elements[i].birnbaum, others, 1e-14) << ElementName(exact.Elements()[i]);
        // In series a failure of any element is the system's: RAW is 1 / (1 - R).
        EXPECT_NEAR(at.elements[i].raw, 1.0 / at.unreliability, 1e-12 / at.unreliability);
    }
}

TEST(Importance, ParallelPairAndTheBridgesMiddleLinkHaveTheirClosedForms)
{
    const double t = 30000.0;
    {
        const ExactReliability exact(ParallelNetwork(), 0, 9);
        // Elements are built from kind and node number alone; node_b is 0 for nodes, as IndexOf
        // compares it.
        const Element n0{ElementKind::Node, 0, 0, 0}, n2{ElementKind::Node, 2, 0, 0};
        const Element n3{ElementKind::Node, 3, 0, 0}, n9{ElementKind::Node, 9, 0, 0};
        const auto& el = exact.Elements();
        const double p0 = P(el[IndexOf(exact, n0)], t), p2 = P(el[IndexOf(exact, n2)], t);
        const double p3 = P(el[IndexOf(exact, n3)], t), p9 = P(el[IndexOf(exact, n9)], t);
        const ImportanceAtTime at = ImportanceAt(exact, t);
        EXPECT_EQ(exact.ElementCount(), 4);  // the arcs' links are not listed
        // Node 2 matters only when both ends work and the other branch, through node 3, is down.
        EXPECT_NEAR(at.elements[IndexOf(exact, n2)].birnbaum, p0 * p9 * (1 - p3), 1e-14);
        EXPECT_NEAR(at.elements[IndexOf(exact, n3)].birnbaum, p0 * p9 * (1 - p2), 1e-14);
        // The start node matters when the end works and at least one branch does.
        EXPECT_NEAR(at.elements[IndexOf(exact, n0)].birnbaum, p9 * (1 - (1 - p2) * (1 - p3)), 1e-14);
    }
    {
        const ExactReliability exact(BridgeNetwork(), 0, 3);
        auto p = [&](ElementKind kind, int32_t a, int32_t b) {
            return P(exact.Elements()[IndexOf(exact, Element{kind, a, b, 0})], t);
        };
        // ps and pt are the start and end nodes, pa and pb the inner nodes 1 and 2; the four links
        // join each inner node to each end.
        const double ps = p(ElementKind::Node, 0, 0), pa = p(ElementKind::Node, 1, 0);
        const double pb = p(ElementKind::Node, 2, 0), pt = p(ElementKind::Node, 3, 0);
        const double p1 = p(ElementKind::Link, 1, 0), p2 = p(ElementKind::Link, 2, 0);
        const double p4 = p(ElementKind::Link, 3, 1), p5 = p(ElementKind::Link, 3, 2);
        // The middle link matters only with both inner nodes up: then it joins
        // the two sides into one, against two separate routes without it.
        const double joined = (1 - (1 - p1) * (1 - p2)) * (1 - (1 - p4) * (1 - p5));
        // Without the middle link, one route runs through node 1 and one through node 2, each
        // needing both of its links.
        const double apart = 1 - (1 - p1 * p4) * (1 - p2 * p5);
        const ImportanceAtTime at = ImportanceAt(exact, t);
        // The middle link is listed as Link 2 1; it counts only with all four nodes up, so the
        // difference is scaled by their product.
        EXPECT_NEAR(at.elements[IndexOf(exact, Element{ElementKind::Link, 2, 1, 0})].birnbaum,
                    ps * pt * pa * pb * (joined - apart), 1e-14);
    }
}

TEST(Importance, AnElementNoMinimalPathNeedsHasNoImportance)
{
    const ExactReliability exact(DetourNetwork(), 0, 2);
    const int32_t detour = IndexOf(exact, Element{ElementKind::Node, 1, 0, 0});
    // The detour node changes no path's outcome, so R given that it works or failed equals R:
    // Birnbaum and criticality are exactly 0, and RAW and RRW exactly 1.
    const ImportanceAtTime at = ImportanceAt(exact, 50000.0);
    EXPECT_EQ(at.elements[detour].birnbaum, 0.0);
    EXPECT_EQ(at.elements[detour].criticality, 0.0);
    EXPECT_EQ(at.elements[detour].raw, 1.0);
    EXPECT_EQ(at.elements[detour].rrw, 1.0);
    const MttfSensitivity m = MttfSensitivities(exact)[detour];
    // Making that node perfect leaves the MTTF exactly unchanged, and its rate has exactly zero
    // slope.
    EXPECT_EQ(m.mttf_if_perfect, exact.Mttf());
    EXPECT_EQ(m.dmttf_drate, 0.0);
}

TEST(Importance, AtTimeZeroTheRatiosAreNotFiniteAndBadTimesAreRefused)
{
    const ExactReliability exact(BridgeNetwork(), 0, 3);
    // At t = 0 every element survives, so R is 1 and U is 0, and every ratio over U divides by
    // zero.
    const ImportanceAtTime at = ImportanceAt(exact, 0.0);
    EXPECT_EQ(at.reliability, 1.0);
    EXPECT_EQ(at.unreliability, 0.0);
    for (const ElementImportance& e : at.elements) {
        EXPECT_TRUE(std::isnan(e.criticality));  // 0 / 0
        EXPECT_TRUE(std::isnan(e.rrw));
        // Failing the start node or the end node fails the system: RAW is +inf.
        if (exact.Elements()[e.element].kind == ElementKind::Node &&
            (exact.Elements()[e.element].node_a == 0 || exact.Elements()[e.element].node_a == 3)) {
            EXPECT_EQ(e.raw, INFINITY);
        }
    }
    // A negative, NaN or infinite time must throw Exception with the quoted text; a call that
    // returns is reported as a failure.
    for (double bad : {-1.0, double(NAN), double(INFINITY)}) {
        try {
            ImportanceAt(exact, bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("finite time of 0 or more"), std::string::npos) << e.what();
        }
    }
}

// The default network: nodes 0 and 8 are in every path, so their Birnbaum
// measure is R(t | works) - 0, their RAW 1 / (1 - R).
TEST(Importance, DefaultNetworksEndsAreItsMostImportantElements)
{
    const ExactReliability exact(DefaultNetwork(), 0, 8);
    const ImportanceAtTime at = ImportanceAt(exact, 5000.0);
    const int32_t start = IndexOf(exact, Element{ElementKind::Node, 0, 0, 0});
    const int32_t end = IndexOf(exact, Element{ElementKind::Node, 8, 0, 0});
    for (int32_t ends : {start, end}) {
        // Nodes 0 and 8 are in every path, so with either failed no path is left.
        EXPECT_NEAR(at.elements[ends].reliability_if_failed, 0.0, 1e-15);
        EXPECT_NEAR(at.elements[ends].birnbaum, at.elements[ends].reliability_if_works, 1e-15);
        EXPECT_NEAR(at.elements[ends].raw, 1.0 / at.unreliability, 1e-12 / at.unreliability);
    }
}

}  // namespace
