#include "core/decision_diagram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/diagram_stopped.h"
#include "core/exception.h"
#include "tests/core/single_time_mttf.h"

using namespace velmira;

namespace {

// "a and (b or c)", with the variables in the order a, b, c standing for the
// elements 2, 0 and 1 of a list of four: element 3 is never decided.
DecisionDiagram SeriesOfParallel(double a, double b, double c)
{
    DecisionDiagram d;
    d.nodes = {{2, kFailedDiagramNode, kWorkingDiagramNode},  // 2: c
               {1, 2, kWorkingDiagramNode},                   // 3: b, else c
               {0, kFailedDiagramNode, 3}};                   // 4: a and the rest
    d.root = 4;
    d.rates = {a, b, c};
    d.variable_element = {2, 0, 1};
    d.element_count = 4;
    return d;
}

// A diagram of many nodes for the block passes: per_level nodes on each of
// levels variables, each node's children drawn from the levels below it (the
// last ones nearest, so that shared children are common); variable 0 is in
// series, its one node failing to kFailedDiagramNode, so R falls to 0.
DecisionDiagram Layered(int32_t levels, int32_t per_level, uint32_t seed)
{
    DecisionDiagram d;
    std::mt19937 rng(seed);
    std::vector<int32_t> below = {kFailedDiagramNode, kWorkingDiagramNode};
    for (int32_t v = levels - 1; v >= 1; --v) {
        std::vector<int32_t> level;
        for (int32_t i = 0; i < per_level; ++i) {
            std::uniform_int_distribution<size_t> pick(below.size() > 64 ? below.size() - 64 : 0, below.size() - 1);
            int32_t low = below[pick(rng)], high = below[pick(rng)];
            if (low == high) high = below[(pick(rng) + 1) % below.size()];
            if (low == high) continue;
            d.nodes.push_back({v, low, high});
            level.push_back(static_cast<int32_t>(d.nodes.size()) - 1 + kFirstDiagramNode);
        }
        below.insert(below.end(), level.begin(), level.end());
    }
    d.nodes.push_back({0, kFailedDiagramNode, below.back()});
    d.root = static_cast<int32_t>(d.nodes.size()) - 1 + kFirstDiagramNode;
    for (int32_t v = 0; v < levels; ++v) {
        d.rates.push_back(1e-4 * (1 + v % 7));
        d.variable_element.push_back(v);
    }
    d.element_count = levels;
    return d;
}

double RelativeError(double actual, double expected) { return std::fabs(actual - expected) / std::fabs(expected); }

// Within relative of expected, or exactly 0 where expected is.
void ExpectRelative(double actual, double expected, double relative, const std::string& what)
{
    if (expected == 0.0) {
        EXPECT_EQ(actual, 0.0) << what;
        return;
    }
    EXPECT_LE(RelativeError(actual, expected), relative) << what << ": " << actual << " against " << expected;
}

// R, 1 - R and the measures against their closed forms, from an ordinary
// time down to one where 1 - R is far below the rounding of R: there the
// element alone in a cut set (a) has 1 - R(t | works) = qb qc, some 1E-13 of
// 1 - R, which a difference taken from 1 - R would lose.
TEST(DecisionDiagram, MeasuresMatchTheClosedFormsAtEveryScale)
{
    const double a = 1e-4, b = 3e-4, c = 7e-5;
    const DecisionDiagram d = SeriesOfParallel(a, b, c);
    for (double t : {0.0, 1e-9, 1.0, 2000.0, 40000.0}) {
        const double pa = std::exp(-a * t), pb = std::exp(-b * t), pc = std::exp(-c * t);
        const double qa = -std::expm1(-a * t), qb = -std::expm1(-b * t), qc = -std::expm1(-c * t);
        const double r = pa * (pb + qb * pc), u = qa + pa * qb * qc;
        const std::string at = "t = " + std::to_string(t);

        std::vector<double> values;
        EXPECT_LE(RelativeError(DiagramReliability(d, t, values), r), 1e-14) << at;
        ExpectRelative(DiagramUnreliability(d, t, values), u, 1e-14, at + " U");
        const ImportanceAtTimeOf<int32_t> m = DiagramImportanceAt(d, t);
        EXPECT_LE(RelativeError(m.reliability, r), 1e-14) << at;
        EXPECT_EQ(m.unreliability, DiagramUnreliability(d, t, values)) << at;
        ASSERT_EQ(m.elements.size(), 4u);

        // Element 0 is b, element 1 is c, element 2 is a, element 3 is never decided.
        const struct {
            double birnbaum, if_works, if_failed, fails;  // 1 - R(t | ...), the element's 1 - p
        } expected[] = {{pa * qc, qa, qa + pa * qc, qb},
                        {pa * qb, qa, qa + pa * qb, qc},
                        {pb + qb * pc, qb * qc, 1.0, qa},
                        {0.0, u, u, 0.0}};
        for (int32_t e = 0; e < 4; ++e) {
            const ImportanceOf<int32_t>& got = m.elements[static_cast<size_t>(e)];
            const std::string element = at + " element " + std::to_string(e);
            EXPECT_EQ(got.element, e);
            ExpectRelative(got.birnbaum, expected[e].birnbaum, 1e-14, element + " birnbaum");
            if (t == 0.0) continue;
            ExpectRelative(got.criticality, expected[e].birnbaum * expected[e].fails / u, 1e-13,
                           element + " criticality");
            ExpectRelative(got.raw, expected[e].if_failed / u, 1e-13, element + " RAW");
            ExpectRelative(got.rrw, u / expected[e].if_works, 1e-13, element + " RRW");
        }
        EXPECT_NEAR(m.elements[2].reliability_if_failed, 0.0, 1e-15) << at;  // a is in series with all else
        EXPECT_NEAR(m.elements[0].reliability_if_works, pa, 1e-15) << at;    // b working leaves a alone
        if (t > 0.0) {
            EXPECT_EQ(m.elements[2].raw, 1.0 / m.unreliability) << at;
            EXPECT_EQ(m.elements[3].raw, 1.0) << at;  // never decided: no worth either way
            EXPECT_EQ(m.elements[3].rrw, 1.0) << at;
            EXPECT_EQ(m.elements[3].criticality, 0.0) << at;
        }

        // From R alone the same measure, to R's rounding.
        DiagramPasses passes;
        std::vector<double> by_variable(3);
        EXPECT_EQ(DiagramBirnbaum(d, t, passes, by_variable.data()), m.reliability) << at;
        for (size_t v = 0; v < 3; ++v)
            EXPECT_NEAR(by_variable[v], m.elements[static_cast<size_t>(d.variable_element[v])].birnbaum, 1e-15) << at;
    }
    // At t = 0 nothing has failed: every ratio over 1 - R = 0 is infinite or undefined.
    const ImportanceAtTimeOf<int32_t> zero = DiagramImportanceAt(d, 0.0);
    EXPECT_EQ(zero.unreliability, 0.0);
    EXPECT_TRUE(std::isinf(zero.elements[2].raw));
    EXPECT_TRUE(std::isnan(zero.elements[3].raw));
}

// One variable in parallel per rate, the first decided first: the system
// fails only when all have, 1 - R = the product of their 1 - p.
DecisionDiagram Parallel(const std::vector<double>& rates)
{
    DecisionDiagram d;
    int32_t below = kFailedDiagramNode;
    for (size_t v = rates.size(); v-- > 0;) {
        d.nodes.push_back({static_cast<int32_t>(v), below, kWorkingDiagramNode});
        below = kFirstDiagramNode + static_cast<int32_t>(d.nodes.size()) - 1;
    }
    d.root = below;
    d.rates = rates;
    for (size_t v = 0; v < rates.size(); ++v) d.variable_element.push_back(static_cast<int32_t>(v));
    d.element_count = static_cast<int32_t>(rates.size());
    return d;
}

// 1 - R of parallel elements at 1E-300 and in the subnormals, where 1 - R(t)
// is 0: positive, and as exact as the doubles hold it (a subnormal near
// 1E-310 keeps 45 of the 53 bits); every element's RAW 1 / its 1 - p, its
// criticality 1, its RRW infinite (with it working the system cannot fail),
// none of them NaN.
TEST(DecisionDiagram, UnreliabilityKeepsItsDigitsDownToTheSubnormals)
{
    const struct {
        const char* name;
        int32_t count;
        double rate;  // of the first; each next one's is 1/16 of it more
        double relative;
        bool subnormal;
    } cases[] = {{"about 1E-300", 15, 7e-21, 1e-14, false}, {"subnormal", 31, 5.4e-11, 1e-11, true}};
    for (const auto& c : cases) {
        std::vector<double> rates;
        for (int32_t i = 0; i < c.count; ++i) rates.push_back(c.rate * (1.0 + i / 16.0));
        const DecisionDiagram d = Parallel(rates);
        double u = 1.0;
        for (double rate : rates) u *= -std::expm1(-rate);
        ASSERT_GT(u, 1e-312) << c.name;
        ASSERT_LT(u, 1e-299) << c.name;
        ASSERT_EQ(u < std::numeric_limits<double>::min(), c.subnormal) << c.name;

        std::vector<double> values;
        EXPECT_EQ(DiagramReliability(d, 1.0, values), 1.0) << c.name << ": 1 - R has nothing left";
        const double got = DiagramUnreliability(d, 1.0, values);
        EXPECT_GT(got, 0.0) << c.name;
        ExpectRelative(got, u, c.relative, std::string(c.name) + " U");
        const ImportanceAtTimeOf<int32_t> m = DiagramImportanceAt(d, 1.0);
        EXPECT_EQ(m.unreliability, got) << c.name;
        for (int32_t e = 0; e < c.count; ++e) {
            const ImportanceOf<int32_t>& at = m.elements[static_cast<size_t>(e)];
            const std::string element = std::string(c.name) + " element " + std::to_string(e);
            ExpectRelative(at.birnbaum, u / -std::expm1(-rates[e]), c.relative, element + " birnbaum");
            ExpectRelative(at.raw, 1.0 / -std::expm1(-rates[e]), c.relative, element + " RAW");
            ExpectRelative(at.criticality, 1.0, c.relative, element + " criticality");
            EXPECT_TRUE(std::isinf(at.rrw)) << element << ": " << at.rrw;
        }
    }
}

TEST(DecisionDiagram, MttfIsTheIntegralOfTheCurve)
{
    const double a = 1e-4, b = 3e-4, c = 7e-5;
    const double expected = 1.0 / (a + b) + 1.0 / (a + c) - 1.0 / (a + b + c);
    EXPECT_LE(RelativeError(DiagramMttf(SeriesOfParallel(a, b, c), a + c, "the test system"), expected), 1e-9);
}

// Every lane of a block pass is the single-time pass's double at its time,
// whatever the block's length and whichever lanes come before it: from t = 0
// through 1 - R below the rounding of R to R itself far below it.
TEST(DecisionDiagram, BlockPassEqualsTheSingleTimePassBitForBit)
{
    const std::vector<double> times = {0.0, 1e-9, 3.0, 2000.0, 40000.0, 1e5, 7.5e5, 1e7, 2.5e3, 1e-300, 12345.678};
    const struct {
        const char* name;
        DecisionDiagram diagram;
    } cases[] = {{"series of parallel", SeriesOfParallel(1e-4, 3e-4, 7e-5)},
                 {"parallel", Parallel({0.5, 2.0, 7.0, 30.0})},
                 {"layered", Layered(30, 400, 7)}};
    // A diagram of many slots takes fewer times a sweep; each width is tried on each diagram.
    for (const auto& c : cases)
        for (size_t lanes : {8, 4, 2}) {
            std::vector<double> values;
            DiagramBlockPass pass;
            double r[kDiagramTimeBlock];
            DiagramReliabilityBlock(c.diagram, times.data(), 1, pass, r);
            pass.lanes = lanes;
            for (size_t count = 1; count <= kDiagramTimeBlock; ++count)
                for (size_t from = 0; from + count <= times.size(); from += count) {
                    DiagramReliabilityBlock(c.diagram, &times[from], count, pass, r);
                    for (size_t l = 0; l < count; ++l)
                        EXPECT_EQ(r[l], DiagramReliability(c.diagram, times[from + l], values))
                            << c.name << " t = " << times[from + l] << ", lane " << l << " of " << count << ", "
                            << lanes << " a sweep";
                }
        }
    double r[kDiagramTimeBlock + 1];
    DiagramBlockPass pass;
    EXPECT_THROW(DiagramReliabilityBlock(cases[0].diagram, times.data(), kDiagramTimeBlock + 1, pass, r), Exception);
}

// A diagram large enough to be read in blocks gives the MTTF of one pass a
// time to the last bit, as does a small one read a point at a time.
TEST(DecisionDiagram, MttfInBlocksEqualsTheSingleTimeIntegralBitForBit)
{
    const struct {
        const char* name;
        DecisionDiagram diagram;
        double least_path_rate;
    } cases[] = {{"layered, 1.05 M nodes", Layered(301, 3500, 11), 1e-4},
                 {"layered, 12 000 nodes", Layered(40, 300, 3), 3e-4},
                 {"series of parallel", SeriesOfParallel(1e-4, 3e-4, 7e-5), 1e-4 + 7e-5}};
    EXPECT_GE(cases[0].diagram.nodes.size(), kBlockedMttfNodes);
    for (const auto& c : cases) {
        const double single = SingleTimeMttf(c.diagram, c.least_path_rate);
        EXPECT_GT(single, 0.0) << c.name;
        EXPECT_EQ(DiagramMttf(c.diagram, c.least_path_rate, "the test system"), single) << c.name;
    }
}

// The stop flag, set, ends a block pass and the MTTF that reads the diagram
// in blocks, with the message the caller gave.
TEST(DecisionDiagram, StopEndsTheBlockPasses)
{
    const DecisionDiagram d = Layered(301, 3500, 11);
    ASSERT_GE(d.nodes.size(), kBlockedMttfNodes);
    std::atomic<bool> stop{true};
    DiagramBlockPass pass;
    const double times[] = {1.0, 2.0};
    double r[2];
    try {
        DiagramReliabilityBlock(d, times, 2, pass, r, &stop, "stopped in the test");
        ADD_FAILURE() << "the pass ran on";
    } catch (const DiagramStopped& e) {
        EXPECT_STREQ(e.what(), "stopped in the test");
    }
    try {
        DiagramMttf(d, 1e-4, "of the test system", &stop);
        ADD_FAILURE() << "the MTTF ran on";
    } catch (const DiagramStopped& e) {
        EXPECT_STREQ(e.what(), "The mean time to failure of the test system was stopped while it was integrated");
    }
    stop = false;
    EXPECT_EQ(DiagramMttf(d, 1e-4, "of the test system", &stop), SingleTimeMttf(d, 1e-4));
}

TEST(DecisionDiagram, ConstantDiagramsAndRefusedTimes)
{
    DecisionDiagram works;
    works.root = kWorkingDiagramNode;
    works.element_count = 1;
    const ImportanceAtTimeOf<int32_t> m = DiagramImportanceAt(works, 50.0);
    EXPECT_EQ(m.reliability, 1.0);
    EXPECT_EQ(m.unreliability, 0.0);
    ASSERT_EQ(m.elements.size(), 1u);
    EXPECT_EQ(m.elements[0].birnbaum, 0.0);

    for (double t : {-1.0, double(INFINITY), double(NAN)}) EXPECT_THROW(DiagramImportanceAt(works, t), Exception) << t;
    try {
        CheckMissionTime(-0.5);
        ADD_FAILURE() << "-0.5 accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "The mission time of the importance measures is -0.5; it must be a finite time of 0 or more");
    }
}

// The ...Given passes at SurvivalsAt(t) are the time-based ones: every value
// the same double, on a diagram of many shared nodes.
TEST(DecisionDiagram, GivenSurvivalsAtATimeGiveTheTimeBasedValuesBitForBit)
{
    const DecisionDiagram d = Layered(12, 40, 7);
    for (double t : {0.0, 3.0, 2500.0, 1e5}) {
        const std::string at = "t = " + std::to_string(t);
        Survivals s;
        SurvivalsAt(d, t, s);
        std::vector<double> values;
        EXPECT_EQ(DiagramReliabilityGiven(d, s, values), DiagramReliability(d, t, values)) << at;
        EXPECT_EQ(DiagramUnreliabilityGiven(d, s, values), DiagramUnreliability(d, t, values)) << at;

        DiagramPasses passes, given_passes;
        std::vector<double> by_time(d.rates.size()), by_given(d.rates.size());
        EXPECT_EQ(DiagramBirnbaumGiven(d, s, given_passes, by_given.data()),
                  DiagramBirnbaum(d, t, passes, by_time.data()))
            << at;
        EXPECT_EQ(by_given, by_time) << at;
        EXPECT_TRUE(given_passes.at.works.empty()) << at << ": the caller's survivals are not copied in";

        const ImportanceAtTimeOf<int32_t> m = DiagramImportanceAt(d, t), g = DiagramImportanceGiven(d, s);
        EXPECT_TRUE(std::isnan(g.time)) << at;
        EXPECT_EQ(g.reliability, m.reliability) << at;
        EXPECT_EQ(g.unreliability, m.unreliability) << at;
        ASSERT_EQ(g.elements.size(), m.elements.size()) << at;
        for (size_t e = 0; e < m.elements.size(); ++e) {
            const ImportanceOf<int32_t>&x = g.elements[e], &y = m.elements[e];
            EXPECT_EQ(x.birnbaum, y.birnbaum) << at << " element " << e;
            EXPECT_EQ(x.reliability_if_works, y.reliability_if_works) << at << " element " << e;
            EXPECT_EQ(x.reliability_if_failed, y.reliability_if_failed) << at << " element " << e;
            if (t == 0.0) continue;  // the ratios over 1 - R = 0 are NaN, equal to nothing
            EXPECT_EQ(x.criticality, y.criticality) << at << " element " << e;
            EXPECT_EQ(x.raw, y.raw) << at << " element " << e;
            EXPECT_EQ(x.rrw, y.rrw) << at << " element " << e;
        }
    }
}

// Probabilities no exponential gives (works and fails apart, as a repairable
// element's are): R, 1 - R and the Birnbaum measures of "a and (b or c)"
// against their closed forms, 1 - R and the measures keeping their relative
// digits where every element's 1 - p is far below R's rounding.
TEST(DecisionDiagram, GivenProbabilitiesMatchTheClosedForms)
{
    const DecisionDiagram d = SeriesOfParallel(1.0, 1.0, 1.0);  // the rates are not read
    const struct {
        const char* name;
        double qa, qb, qc;  // each variable's probability of being down
    } cases[] = {{"ordinary", 0.25, 0.5, 0.125}, {"one down for good", 0.1, 1.0, 0.3},
                 {"all nearly up", 3e-9, 2e-8, 5e-8}, {"far below rounding", 1e-30, 4e-20, 2.5e-150}};
    for (const auto& c : cases) {
        Survivals s;
        // The order of the diagram's variables: a, b, c.
        s.fails = {c.qa, c.qb, c.qc};
        s.works = {1.0 - c.qa, 1.0 - c.qb, 1.0 - c.qc};
        const long double qa = c.qa, qb = c.qb, qc = c.qc, pa = 1.0L - qa;
        const long double u = qa + pa * qb * qc;
        std::vector<double> values;
        ExpectRelative(DiagramReliabilityGiven(d, s, values), double(1.0L - u), 1e-15, std::string(c.name) + " R");
        ExpectRelative(DiagramUnreliabilityGiven(d, s, values), double(u), 1e-14, std::string(c.name) + " U");

        const ImportanceAtTimeOf<int32_t> m = DiagramImportanceGiven(d, s);
        EXPECT_EQ(m.unreliability, DiagramUnreliabilityGiven(d, s, values)) << c.name;
        const double birnbaum[] = {double(1.0L - qb * qc), double(pa * qc), double(pa * qb)};  // a, b, c
        DiagramPasses passes;
        std::vector<double> from_r(3);
        DiagramBirnbaumGiven(d, s, passes, from_r.data());
        for (size_t v = 0; v < 3; ++v) {
            const std::string what = std::string(c.name) + " variable " + std::to_string(v);
            const ImportanceOf<int32_t>& e = m.elements[static_cast<size_t>(d.variable_element[v])];
            ExpectRelative(e.birnbaum, birnbaum[v], 1e-14, what + " birnbaum");
            ExpectRelative(e.criticality, double(birnbaum[v] * (long double)s.fails[v] / u), 1e-13,
                           what + " criticality");
            EXPECT_NEAR(from_r[v], birnbaum[v], 1e-15) << what;
        }
    }
}

TEST(DecisionDiagram, GivenProbabilitiesAreChecked)
{
    const DecisionDiagram d = SeriesOfParallel(1.0, 1.0, 1.0);
    std::vector<double> values;
    const struct {
        std::vector<double> works, fails;
        const char* message;
    } cases[] = {
        {{1.0, 1.0}, {0.0, 0.0},
         "The diagram was given 2 probabilities of working and 2 of failing; it has 3 variables and needs both for each"},
        {{1.0, 1.0, 1.0}, {0.0, 0.0},
         "The diagram was given 3 probabilities of working and 2 of failing; it has 3 variables and needs both for each"},
        {{1.0, 1.5, 1.0}, {0.0, 0.0, 0.0},
         "Variable 1 of the diagram was given a probability of 1.5; a probability is from 0 to 1"},
        {{1.0, 1.0, 1.0}, {0.0, 0.0, -1e-300},
         "Variable 2 of the diagram was given a probability of -1e-300; a probability is from 0 to 1"},
        {{NAN, 1.0, 1.0}, {0.0, 0.0, 0.0},
         "Variable 0 of the diagram was given a probability of nan; a probability is from 0 to 1"},
    };
    for (const auto& c : cases) {
        Survivals s{c.works, c.fails};
        const auto expect_refused = [&](const auto& call) {
            try {
                call();
                ADD_FAILURE() << c.message << ": accepted";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        };
        DiagramPasses passes;
        std::vector<double> birnbaum(3);
        expect_refused([&] { DiagramReliabilityGiven(d, s, values); });
        expect_refused([&] { DiagramUnreliabilityGiven(d, s, values); });
        expect_refused([&] { DiagramBirnbaumGiven(d, s, passes, birnbaum.data()); });
        expect_refused([&] { DiagramImportanceGiven(d, s); });
    }
}

}  // namespace
