#include "core/decision_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/diagram_stopped.h"
#include "core/exception.h"
#include "core/survival_integral.h"

namespace velmira {

namespace {

// x / y for the ratios of the measures, documented for y = 0.
double Ratio(double x, double y)
{
    if (y > 0.0) return x / y;
    return x > 0.0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
}

// Every node's value bottom up, with the constants' values given: (0, 1)
// gives R, (1, 0) gives 1 - R summed from the failure side.
void Upward(const DecisionDiagram& diagram, const Survivals& s, double failed_value, double working_value,
            std::vector<double>& values)
{
    values.resize(diagram.nodes.size() + kFirstDiagramNode);
    double* v = values.data();
    v[kFailedDiagramNode] = failed_value;
    v[kWorkingDiagramNode] = working_value;
    const double* works = s.works.data();
    const double* fails = s.fails.data();
    double* out = v + kFirstDiagramNode;
    for (const DiagramNode& n : diagram.nodes) *out++ = fails[n.variable] * v[n.low] + works[n.variable] * v[n.high];
}

// The probability that the walk from the root, each element drawn at its
// survival, comes to each node; a variable's measure is the sum over its
// nodes of that times the difference of its children. A variable an arc
// skips is not decided there: the function below does not depend on it.
void Downward(const DecisionDiagram& diagram, const Survivals& s, const std::vector<double>& values,
              std::vector<double>& reach, double* birnbaum)
{
    std::fill(birnbaum, birnbaum + diagram.rates.size(), 0.0);
    if (diagram.root < kFirstDiagramNode) return;
    reach.assign(values.size(), 0.0);
    reach[static_cast<size_t>(diagram.root)] = 1.0;
    const double* v = values.data();
    double* r = reach.data();
    for (size_t k = diagram.nodes.size(); k-- > 0;) {
        const double at = r[k + kFirstDiagramNode];
        if (at == 0.0) continue;
        const DiagramNode& n = diagram.nodes[k];
        birnbaum[n.variable] += at * (v[n.high] - v[n.low]);
        r[n.low] += at * s.fails[static_cast<size_t>(n.variable)];
        r[n.high] += at * s.works[static_cast<size_t>(n.variable)];
    }
}

ImportanceOf<int32_t> Measures(int32_t element, double b, double p, double q_p, double r, double q)
{
    ImportanceOf<int32_t> e;
    e.element = element;
    e.birnbaum = b;
    e.reliability_if_works = std::min(1.0, r + q_p * b);
    e.reliability_if_failed = std::max(0.0, r - p * b);
    // The unreliabilities from q, not from 1 - R, so that they keep their digits near R = 1.
    const double q_works = std::max(0.0, q - q_p * b);
    const double q_failed = std::min(1.0, q + p * b);
    e.criticality = Ratio(b * q_p, q);
    e.raw = Ratio(q_failed, q);
    e.rrw = Ratio(q, q_works);
    return e;
}

}  // namespace

void SurvivalsAt(const DecisionDiagram& diagram, double t, Survivals& out)
{
    const size_t variables = diagram.rates.size();
    out.works.resize(variables);
    out.fails.resize(variables);
    for (size_t v = 0; v < variables; ++v) {
        out.works[v] = std::exp(-diagram.rates[v] * t);
        out.fails[v] = -std::expm1(-diagram.rates[v] * t);
    }
}

void CheckMissionTime(double t)
{
    if (t >= 0.0 && std::isfinite(t)) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", t);
    throw Exception(std::string("The mission time of the importance measures is ") + text +
                    "; it must be a finite time of 0 or more");
}

double DiagramReliability(const DecisionDiagram& diagram, double t, std::vector<double>& values)
{
    Survivals s;
    SurvivalsAt(diagram, t, s);
    Upward(diagram, s, 0.0, 1.0, values);
    return values[static_cast<size_t>(diagram.root)];
}

double DiagramBirnbaum(const DecisionDiagram& diagram, double t, DiagramPasses& passes, double* birnbaum)
{
    SurvivalsAt(diagram, t, passes.at);
    Upward(diagram, passes.at, 0.0, 1.0, passes.values);
    Downward(diagram, passes.at, passes.values, passes.reach, birnbaum);
    return passes.values[static_cast<size_t>(diagram.root)];
}

double DiagramMttf(const DecisionDiagram& diagram, double least_path_rate, const std::string& system,
                   const std::atomic<bool>* stop)
{
    // The least-rate path alone keeps R(t) above e^(-rate t), so the median
    // lifetime is at least ln 2 / rate. Doubling from 1 / rate to the first
    // time R falls to 1/2 costs a few evaluations; measured in that unit the
    // bulk of the integral lies near 1, and the rule needs half the points it
    // needs in units of 1 / rate (on a 6 x 6 grid, 140 against 269).
    std::vector<double> values;
    double scale = 1.0 / least_path_rate;
    for (int32_t doubling = 0; doubling < 64 && DiagramReliability(diagram, scale, values) > 0.5; ++doubling)
        scale *= 2.0;
    return MeanTimeToFailure(
        [&](double t) {
            ThrowIfStopped(stop, "The mean time to failure " + system + " was stopped while it was integrated");
            return DiagramReliability(diagram, t, values);
        },
        scale, system);
}

ImportanceAtTimeOf<int32_t> DiagramImportanceAt(const DecisionDiagram& diagram, double t)
{
    DiagramPasses passes;
    std::vector<double> birnbaum(diagram.rates.size());
    ImportanceAtTimeOf<int32_t> result;
    CheckMissionTime(t);
    result.time = t;
    result.reliability = DiagramBirnbaum(diagram, t, passes, birnbaum.data());
    Upward(diagram, passes.at, 1.0, 0.0, passes.values);
    result.unreliability = passes.values[static_cast<size_t>(diagram.root)];

    // An element the diagram never decides has a measure of 0, whatever its survival.
    const double r = result.reliability, q = result.unreliability;
    result.elements.reserve(static_cast<size_t>(diagram.element_count));
    for (int32_t e = 0; e < diagram.element_count; ++e) result.elements.push_back(Measures(e, 0.0, 1.0, 0.0, r, q));
    const Survivals& s = passes.at;
    for (size_t v = 0; v < diagram.variable_element.size(); ++v) {
        const int32_t e = diagram.variable_element[v];
        result.elements[static_cast<size_t>(e)] = Measures(e, birnbaum[v], s.works[v], s.fails[v], r, q);
    }
    return result;
}

}  // namespace velmira
