// What the exact engine gives beside a general run: the frontier diagram's
// mean time to failure and R(t) at the times asked for, 1 - R(t) there when
// added (summed on its own, so that it keeps its digits where R(t) is near 1),
// and with importance each element's measures at a mission time, with the
// names and rates a report shows beside them.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/forward_sweep.h"
#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "graph/general_network.h"
#include "graph/network_reduction.h"

namespace velmira {

struct NetworkExact {
    double mttf = 0.0;
    std::vector<std::pair<double, double>> curve;          // [x, R(x)]
    std::vector<std::pair<double, double>> unreliability;  // [x, 1 - R(x)] at the curve's x, once added
    std::optional<GeneralImportanceAtTime> importance;
    std::vector<std::string> element_names;  // per importance element: a node's display name, or "link FROM - TO"
    std::vector<double> element_rates;
    int64_t diagram_size = 0;
    // Which exact engine gave the values: the stored diagram (importance needs
    // it), or the forward sweep, which gives R, U and the MTTF together and
    // no diagram_size.
    enum class Engine { Diagram, Sweep };
    Engine engine = Engine::Diagram;
    int64_t sweep_states = 0;  // of all the sweep's passes
};

// How a report names an element of network: a node's display name, or "link FROM - TO".
std::string ElementName(const GeneralNetwork& network, const GeneralElement& element);
// The element's failure rate.
double ElementRate(const GeneralNetwork& network, const GeneralElement& element);

// The values of diagram, built on network: R at x, and with with_importance
// the measures at importance_at (none: the exact MTTF). mttf, when given, is
// the diagram's Mttf() worked out before, which is not integrated again.
// Throws ExactLimitError when the MTTF cannot be given within its tolerance,
// DiagramStopped once stop (when given) is set: the integral and every pass
// over the diagram look at it.
NetworkExact ExactOf(const FrontierDiagram& diagram, const GeneralNetwork& network, const std::vector<double>& x,
                     bool with_importance, std::optional<double> importance_at,
                     const std::atomic<bool>* stop = nullptr, std::optional<double> mttf = std::nullopt);

// The same from reduced, the diagram of reduction of network
// (graph/network_reduction.h): the measures are those of network's own
// elements, in the order its own diagram would list them.
NetworkExact ReducedExactOf(const FrontierDiagram& reduced, const NetworkReduction& reduction,
                            const GeneralNetwork& network, const std::vector<double>& x, bool with_importance,
                            std::optional<double> importance_at, const std::atomic<bool>* stop = nullptr,
                            std::optional<double> mttf = std::nullopt);

// R and 1 - R at x and the MTTF by sweep, its engine Sweep. Throws as
// ForwardSweep::Evaluate does.
NetworkExact SweptExactOf(ForwardSweep& sweep, const std::vector<double>& x);

// 1 - R at the curve's times into exact.unreliability, from diagram (the
// one exact was made of). Apart from ExactOf: each time costs one more pass
// over the diagram, which a window that shows R alone need not wait for.
// Throws DiagramStopped once stop (when given) is set.
void AddUnreliability(const FrontierDiagram& diagram, NetworkExact& exact, const std::atomic<bool>* stop = nullptr);

}  // namespace velmira
