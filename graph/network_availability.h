// The availability of a network's connection when its elements are repaired:
// every node and link fails at its rate λ and, once failed, is repaired at its
// repair_rate μ (0: never), each on its own (one crew an element), both
// exponential. Read exactly from the frontier diagram at each element's
// probability of being up: the steady state, the point availability A(t)
// (every element up at 0), the failure frequency ω, the mean up and down
// times, and what each element contributes. Times are in the unit of the
// rates, the hour in the tool's examples: the downtime a year is U times
// kHoursPerYear.
#pragma once

#include <atomic>
#include <vector>

#include "graph/frontier_diagram.h"
#include "graph/general_network.h"

namespace velmira {

// The hours of a year of 365 days, the one place the downtime a year takes them from.
constexpr double kHoursPerYear = 8760.0;

struct ElementAvailability {
    GeneralElement element;
    double availability;     // A_i = μ/(λ+μ) in the steady state: 0 for an element never repaired
    double unavailability;   // U_i = λ/(λ+μ), computed as that (not 1 - A_i), so that it keeps its digits
    double importance;       // ∂A/∂A_i: the Birnbaum measure at the A_i; 0 for one the connection does not depend on
    double frequency_share;  // I_B,i λ_i A_i / ω, its share of the connection's failures; NaN when ω = 0
};

struct AvailabilityAtTime {
    double time;
    double availability;    // A(t), at A_i(t) = μ/(λ+μ) + λ/(λ+μ) e^(-(λ+μ)t)
    double unavailability;  // U(t), summed on its own at U_i(t) = λ/(λ+μ) (1 - e^(-(λ+μ)t))
    double frequency;       // ω(t): the rate at which the connection goes down at t
};

// A ratio over ω = 0 follows the importance measures: +infinity over a
// positive numerator, NaN over 0 (none is divided by 0).
struct NetworkAvailability {
    double availability;    // A, the steady-state fraction of the time the connection is up
    double unavailability;  // U = 1 - A, summed on its own: its relative digits kept however small
    double frequency;       // ω = Σ_i I_B,i λ_i A_i, the steady rate of the connection's up-to-down changes
    double mean_up_time;    // MUT = A / ω
    double mean_down_time;  // MDT = U / ω
    double downtime_per_year;  // U × kHoursPerYear
    // Every path holds an element never repaired: the connection goes down
    // for good, A = ω = 0, MUT NaN and MDT infinite.
    bool down_for_good;
    std::vector<ElementAvailability> elements;  // following FrontierDiagram::Elements()
    std::vector<AvailabilityAtTime> at_times;   // one a time asked for, in their order
};

// The steady state of the connection the diagram was built for on network,
// and its point availability at each of times. Throws Exception for a time
// negative or not finite, a repair rate below 0 or not finite, a diagram
// built on the reduced network (its links stand for several elements, whose
// repairs do not combine into one rate) or on another network than this one;
// DiagramStopped once stop (when given) is set, looked at in every pass over
// the diagram (core/decision_diagram.h).
NetworkAvailability AvailabilityOf(const GeneralNetwork& network, const FrontierDiagram& diagram,
                                   const std::vector<double>& times = {}, const std::atomic<bool>* stop = nullptr);

}  // namespace velmira
