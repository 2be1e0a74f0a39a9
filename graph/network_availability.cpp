/*
 * Reads the repairable connection's measures from one frontier diagram, evaluated at each
 * variable's up and down probabilities, after checking that the diagram's variables are this
 * network's elements at their failure rates. The steady-state pass gives A, U, the Birnbaum
 * measures and ω = Σ Birnbaum·λ·up, and MUT, MDT and each element's share of ω follow from these.
 * One more pass, at 0 or 1 per element, decides whether the connection can come back up, and each
 * asked time gets its own pass at the transient probabilities. Failure rates come from the
 * diagram, repair rates from the network.
 */
#include "graph/network_availability.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/decision_diagram.h"
#include "core/exception.h"
#include "core/refusal_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

std::string ElementName(const GeneralNetwork& network, const GeneralElement& e)
{
    if (e.kind == ElementKind::Node) return RefusalName(network, e.index);
    const GeneralLink& link = network.links[static_cast<size_t>(e.index)];
    return "link " + std::to_string(e.index) + " (" + RefusalPair(network, link.from, link.to) + ")";
}

bool InNetwork(const GeneralNetwork& network, const GeneralElement& e)
{
    const size_t count = e.kind == ElementKind::Node ? network.nodes.size() : network.links.size();
    // A negative index lies outside either list.
    return e.index >= 0 && static_cast<size_t>(e.index) < count;
}

double FailureRate(const GeneralNetwork& network, const GeneralElement& e)
{
    return e.kind == ElementKind::Node ? network.nodes[static_cast<size_t>(e.index)].rate
                                       : network.links[static_cast<size_t>(e.index)].rate;
}

double RepairRate(const GeneralNetwork& network, const GeneralElement& e)
{
    return e.kind == ElementKind::Node ? network.nodes[static_cast<size_t>(e.index)].repair_rate
                                       : network.links[static_cast<size_t>(e.index)].repair_rate;
}

// The diagram's variables must be this network's own elements, at its rates:
// the repair rates are read from the network, the failure rates from the diagram.
void CheckDiagramOf(const GeneralNetwork& network, const FrontierDiagram& diagram)
{
    // A diagram with compounds is refused before any variable is looked at, whatever its rates.
    if (!diagram.Diagram().compounds.empty())
        throw Exception("The availability is read from a diagram of the network's own nodes and links; this one was "
                        "built on the reduced network, whose links stand for several elements each: build the "
                        "diagram on the network as it is, without the reduction");
    const std::vector<GeneralElement>& variables = diagram.VariableOrder();
    const std::vector<double>& rates = diagram.Diagram().rates;
    for (size_t v = 0; v < variables.size(); ++v) {
        const GeneralElement& e = variables[v];
        const char* kind = e.kind == ElementKind::Node ? "node " : "link ";
        if (!InNetwork(network, e))
            throw Exception("The diagram was not built on this network: its variable " + std::to_string(v) +
                            " stands for " + kind + std::to_string(e.index) + ", which the network has not");
        // An exact comparison: any difference in value, however small, refuses the diagram,
        // because its failure rates stand in for the network's in every pass.
        if (FailureRate(network, e) != rates[v])
            throw Exception("The diagram was not built on this network: " + ElementName(network, e) +
                            " fails at a rate of " + FormatRoundTrip(FailureRate(network, e)) + " in the network and " +
                            FormatRoundTrip(rates[v]) + " in the diagram");
    }
    // Repair rates are checked over Elements(), not only over the variables, because ElementsOf
    // reads the repair rate of each of them.
    for (const GeneralElement& e : diagram.Elements()) {
        const double mu = RepairRate(network, e);
        // Written negated so that NaN, which fails every comparison, is refused too.
        if (!(mu >= 0.0 && std::isfinite(mu)))
            throw Exception("The repair rate of " + ElementName(network, e) + " is " + FormatRoundTrip(mu) +
                            "; it must be a finite rate of 0 or more (0: never repaired)");
    }
}

void CheckTime(double t)
{
    if (t >= 0.0 && std::isfinite(t)) return;
    throw Exception(TimeRefusal("A time of the point availability", t));
}

// An element's probabilities of being up and down, each computed on its own.
struct UpDown {
    double up, down;
};

// λ and μ as the ratios take them: halved where their sum would overflow,
// which leaves every ratio as it is. scale is what the sum was divided by.
struct Rates {
    double lambda, mu, sum, scale;
};

// Halving keeps every ratio. With λ = μ = 1e308 the sum overflows to infinity, so the rates become
// 5e307 each and the sum 1e308. Both ratios stay 0.5, and scale 2 restores the true sum where
// AtTime multiplies by it.
Rates RatesOf(double lambda, double mu)
{
    if (std::isfinite(lambda + mu)) return {lambda, mu, lambda + mu, 1.0};
    return {0.5 * lambda, 0.5 * mu, 0.5 * lambda + 0.5 * mu, 2.0};
}

UpDown SteadyState(double lambda, double mu)
{
    const Rates r = RatesOf(lambda, mu);
    // Up and down are separate divisions, so a tiny λ keeps its digits in down rather than losing
    // them in 1 - up.
    return {r.mu / r.sum, r.lambda / r.sum};
}

// Up at 0 (exactly: the sum of the two ratios need not round to 1), the
// transient e^(-(λ+μ)t) decays to the steady state. With μ = 0 these are
// e^(-λt) and -expm1(-λt) to the bit, the survivals of the reliability itself.
UpDown AtTime(double lambda, double mu, double t)
{
    if (t == 0.0) return {1.0, 0.0};
    const Rates r = RatesOf(lambda, mu);
    // For example, λ = 2, μ = 0 and t = 3 give a decay of 6, an up of 0 + 1·e^-6 ≈ 0.00248 and a
    // down of -expm1(-6) ≈ 0.99752.
    const double decay = r.scale * (r.sum * t);
    const double up = r.mu / r.sum, down = r.lambda / r.sum;
    // expm1 keeps down accurate while decay is small, where 1 - exp would cancel.
    return {up + down * std::exp(-decay), down * -std::expm1(-decay)};
}

double Ratio(double x, double y)
{
    if (y > 0.0) return x / y;
    return x > 0.0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
}

// The connection at one set of element probabilities.
struct Evaluation {
    double availability, unavailability, frequency;
    std::vector<double> birnbaum;  // per element of FrontierDiagram::Elements()
};

Evaluation Evaluate(const FrontierDiagram& diagram, const Survivals& s, const std::atomic<bool>* stop)
{
    const DecisionDiagram& d = diagram.Diagram();
    const ImportanceAtTimeOf<int32_t> m = DiagramImportanceGiven(d, s, stop);
    Evaluation out;
    out.availability = m.reliability;
    out.unavailability = m.unreliability;
    out.frequency = 0.0;
    // ω sums, per variable, its element's Birnbaum measure times its failure rate times its up
    // probability; variable_element maps the variable to its element's place in m.elements.
    for (size_t v = 0; v < d.rates.size(); ++v)
        out.frequency += m.elements[static_cast<size_t>(d.variable_element[v])].birnbaum * d.rates[v] * s.works[v];
    out.birnbaum.reserve(m.elements.size());
    for (const ImportanceOf<int32_t>& e : m.elements) out.birnbaum.push_back(e.birnbaum);
    return out;
}

// Per variable, the probabilities state gives its element (λ, μ).
template <typename State>
Survivals VariableSurvivals(const GeneralNetwork& network, const FrontierDiagram& diagram, State state)
{
    const std::vector<GeneralElement>& variables = diagram.VariableOrder();
    Survivals s;
    s.works.reserve(variables.size());
    s.fails.reserve(variables.size());
    for (size_t v = 0; v < variables.size(); ++v) {
        // The failure rate is the diagram's, already checked equal to the network's.
        const UpDown p = state(diagram.Diagram().rates[v], RepairRate(network, variables[v]));
        s.works.push_back(p.up);
        s.fails.push_back(p.down);
    }
    return s;
}

// Whether some path is of elements that are all repaired (or never fail):
// the connection at 1 for every such element, 0 for the others.
bool EverUpAgain(const GeneralNetwork& network, const FrontierDiagram& diagram, const std::atomic<bool>* stop)
{
    // An element with μ > 0 counts as up and any other as down, so a positive connection
    // probability means some path holds only repaired elements.
    const Survivals s = VariableSurvivals(network, diagram, [](double, double mu) {
        return mu > 0.0 ? UpDown{1.0, 0.0} : UpDown{0.0, 1.0};
    });
    std::vector<double> values;
    return DiagramReliabilityGiven(diagram.Diagram(), s, values, stop) > 0.0;
}

std::vector<ElementAvailability> ElementsOf(const GeneralNetwork& network, const FrontierDiagram& diagram,
                                            const Evaluation& steady)
{
    std::vector<ElementAvailability> out;
    const std::vector<GeneralElement>& elements = diagram.Elements();
    out.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const double lambda = FailureRate(network, elements[i]);
        const UpDown p = SteadyState(lambda, RepairRate(network, elements[i]));
        // The element's part of ω in the steady state, which Ratio divides by ω.
        const double share = steady.birnbaum[i] * lambda * p.up;
        out.push_back({elements[i], p.up, p.down, steady.birnbaum[i], Ratio(share, steady.frequency)});
    }
    return out;
}

}  // namespace

NetworkAvailability AvailabilityOf(const GeneralNetwork& network, const FrontierDiagram& diagram,
                                   const std::vector<double>& times, const std::atomic<bool>* stop)
{
    // Every time is checked before the first pass, so a bad one throws before any evaluation runs.
    CheckDiagramOf(network, diagram);
    for (const double t : times) CheckTime(t);

    const Evaluation steady = Evaluate(diagram, VariableSurvivals(network, diagram, SteadyState), stop);
    NetworkAvailability out;
    out.availability = steady.availability;
    out.unavailability = steady.unavailability;
    out.frequency = steady.frequency;
    // For example, A = 0.99, U = 0.01 and ω = 0.001 give an MUT of 990 and an MDT of 10.
    out.mean_up_time = Ratio(steady.availability, steady.frequency);
    out.mean_down_time = Ratio(steady.unavailability, steady.frequency);
    out.downtime_per_year = steady.unavailability * kHoursPerYear;
    out.down_for_good = !EverUpAgain(network, diagram, stop);
    out.elements = ElementsOf(network, diagram, steady);

    out.at_times.reserve(times.size());
    // Each time is a full pass over the diagram, and its frequency uses A_i(t) as each variable's
    // up probability.
    for (const double t : times) {
        const Evaluation e = Evaluate(
            diagram, VariableSurvivals(network, diagram, [t](double lambda, double mu) { return AtTime(lambda, mu, t); }),
            stop);
        out.at_times.push_back({t, e.availability, e.unavailability, e.frequency});
    }
    return out;
}

}  // namespace velmira
