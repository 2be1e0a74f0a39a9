#include "core/decision_diagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/exception.h"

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

double RelativeError(double actual, double expected) { return std::fabs(actual - expected) / std::fabs(expected); }

// R, 1 - R and the measures against their closed forms, from an ordinary
// time down to one where 1 - R is far below the rounding of R.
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
        const ImportanceAtTimeOf<int32_t> m = DiagramImportanceAt(d, t);
        EXPECT_LE(RelativeError(m.reliability, r), 1e-14) << at;
        if (t > 0.0) {
            EXPECT_LE(RelativeError(m.unreliability, u), 1e-13) << at;
        }
        ASSERT_EQ(m.elements.size(), 4u);

        // Element 2 is a, element 0 is b, element 1 is c.
        const double birnbaum[] = {pa * qc, pa * qb, pb + qb * pc, 0.0};
        for (int32_t e = 0; e < 4; ++e) {
            EXPECT_EQ(m.elements[static_cast<size_t>(e)].element, e);
            EXPECT_NEAR(m.elements[static_cast<size_t>(e)].birnbaum, birnbaum[e], 1e-15) << at << " element " << e;
        }
        EXPECT_NEAR(m.elements[2].reliability_if_failed, 0.0, 1e-15) << at;  // a is in series with all else
        EXPECT_NEAR(m.elements[0].reliability_if_works, pa, 1e-15) << at;    // b working leaves a alone
        if (t > 0.0) {
            EXPECT_EQ(m.elements[2].raw, 1.0 / m.unreliability) << at;
            EXPECT_EQ(m.elements[3].raw, 1.0) << at;  // never decided: no worth either way
            EXPECT_EQ(m.elements[3].rrw, 1.0) << at;
            EXPECT_EQ(m.elements[3].criticality, 0.0) << at;
        }

        DiagramPasses passes;
        std::vector<double> by_variable(3);
        EXPECT_EQ(DiagramBirnbaum(d, t, passes, by_variable.data()), m.reliability) << at;
        for (size_t v = 0; v < 3; ++v)
            EXPECT_EQ(by_variable[v], m.elements[static_cast<size_t>(d.variable_element[v])].birnbaum) << at;
    }
    // At t = 0 nothing has failed: every ratio over 1 - R = 0 is infinite or undefined.
    const ImportanceAtTimeOf<int32_t> zero = DiagramImportanceAt(d, 0.0);
    EXPECT_EQ(zero.unreliability, 0.0);
    EXPECT_TRUE(std::isinf(zero.elements[2].raw));
    EXPECT_TRUE(std::isnan(zero.elements[3].raw));
}

TEST(DecisionDiagram, MttfIsTheIntegralOfTheCurve)
{
    const double a = 1e-4, b = 3e-4, c = 7e-5;
    const double expected = 1.0 / (a + b) + 1.0 / (a + c) - 1.0 / (a + b + c);
    EXPECT_LE(RelativeError(DiagramMttf(SeriesOfParallel(a, b, c), a + c, "the test system"), expected), 1e-9);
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

}  // namespace
