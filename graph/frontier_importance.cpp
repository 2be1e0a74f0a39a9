#include "graph/frontier_importance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/exception.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

using Node = FrontierDiagram::Node;

void CheckTime(double t)
{
    if (!(t >= 0.0) || !std::isfinite(t))
        throw Exception("The mission time of the importance measures is " + FormatRoundTrip(t) +
                        "; it must be a finite time of 0 or more");
}

double Ratio(double x, double y)
{
    if (y > 0.0) return x / y;
    return x > 0.0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
}

struct VariableSurvival {
    std::vector<double> works, fails;  // per variable
};

VariableSurvival VariableSurvivalAt(const FrontierDiagram& diagram, double t)
{
    VariableSurvival s;
    for (double rate : diagram.Rates()) {
        s.works.push_back(std::exp(-rate * t));
        s.fails.push_back(-std::expm1(-rate * t));
    }
    return s;
}

// Every node's value bottom up, with the constants' values given: (0, 1)
// gives R, (1, 0) gives 1 - R summed from the failure side.
std::vector<double> Upward(const FrontierDiagram& diagram, const VariableSurvival& s, double failed, double working)
{
    std::vector<double> value(diagram.Nodes().size() + FrontierDiagram::kFirstNode);
    value[FrontierDiagram::kFailedNode] = failed;
    value[FrontierDiagram::kWorkingNode] = working;
    size_t id = FrontierDiagram::kFirstNode;
    for (const Node& n : diagram.Nodes()) {
        const size_t v = static_cast<size_t>(n.variable);
        value[id++] = s.fails[v] * value[static_cast<size_t>(n.low)] + s.works[v] * value[static_cast<size_t>(n.high)];
    }
    return value;
}

// The probability that the walk from the root, each element drawn at its
// survival, comes to each node; a variable's measure is the sum over its
// nodes of that times the difference of its children. A variable an arc
// skips is not decided there: the function below does not depend on it.
void Downward(const FrontierDiagram& diagram, const VariableSurvival& s, const std::vector<double>& value,
              std::vector<double>& birnbaum)
{
    birnbaum.assign(diagram.Rates().size(), 0.0);
    const int32_t root = diagram.RootNode();
    if (root < FrontierDiagram::kFirstNode) return;
    std::vector<double> reach(value.size(), 0.0);
    reach[static_cast<size_t>(root)] = 1.0;
    const std::vector<Node>& nodes = diagram.Nodes();
    for (size_t k = nodes.size(); k-- > 0;) {
        const double r = reach[k + FrontierDiagram::kFirstNode];
        if (r == 0.0) continue;
        const Node& n = nodes[k];
        const size_t v = static_cast<size_t>(n.variable);
        birnbaum[v] += r * (value[static_cast<size_t>(n.high)] - value[static_cast<size_t>(n.low)]);
        reach[static_cast<size_t>(n.low)] += r * s.fails[v];
        reach[static_cast<size_t>(n.high)] += r * s.works[v];
    }
}

GeneralElementImportance Measures(GeneralElement element, double b, double p, double q_p, double r, double q)
{
    GeneralElementImportance e;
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

double FrontierBirnbaum(const FrontierDiagram& diagram, double t, std::vector<double>& birnbaum)
{
    CheckTime(t);
    const VariableSurvival s = VariableSurvivalAt(diagram, t);
    const std::vector<double> value = Upward(diagram, s, 0.0, 1.0);
    Downward(diagram, s, value, birnbaum);
    return value[static_cast<size_t>(diagram.RootNode())];
}

GeneralImportanceAtTime FrontierImportanceAt(const FrontierDiagram& diagram, double t)
{
    CheckTime(t);
    const VariableSurvival s = VariableSurvivalAt(diagram, t);
    std::vector<double> birnbaum;
    GeneralImportanceAtTime result;
    result.time = t;
    {
        const std::vector<double> value = Upward(diagram, s, 0.0, 1.0);
        Downward(diagram, s, value, birnbaum);
        result.reliability = value[static_cast<size_t>(diagram.RootNode())];
    }
    result.unreliability = Upward(diagram, s, 1.0, 0.0)[static_cast<size_t>(diagram.RootNode())];

    // An element the sweep never meets has a measure of 0, whatever its survival.
    const double r = result.reliability, q = result.unreliability;
    for (const GeneralElement& element : diagram.Elements())
        result.elements.push_back(Measures(element, 0.0, 1.0, 0.0, r, q));
    const std::vector<int32_t>& element_of = diagram.VariableElements();
    for (size_t v = 0; v < element_of.size(); ++v) {
        const size_t e = static_cast<size_t>(element_of[v]);
        result.elements[e] = Measures(diagram.Elements()[e], birnbaum[v], s.works[v], s.fails[v], r, q);
    }
    return result;
}

}  // namespace velmira
