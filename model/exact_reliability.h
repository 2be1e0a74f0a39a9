// The exact reliability of the system a run simulates: the probability R(t) that
// a path of working elements still joins the start to the end node at time t,
// and its integral, the mean time to failure. No sampling: the path table is
// compiled into a reduced ordered binary decision diagram once, then each R(t)
// costs one pass over it. Refuses what a run refuses, with the same messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/decision_diagram.h"
#include "model/elements.h"
#include "model/network.h"

namespace velmira {

// What compiling one diagram may take: its decisions, and the bytes its
// decisions and its memo hold. Both are checked at every new decision, so a
// diagram past either is refused while it grows, before it costs more.
struct ExactBudget {
    int32_t decisions;
    int64_t bytes;
};

// The budget of every diagram, so that no network a run accepts keeps its
// caller waiting more than about 100 ms: it stands a little above the largest
// diagram known among accepted networks (84387 decisions), and its byte cap
// leaves the decisions to bind first. A built diagram also keeps its
// decisions as a DecisionDiagram for the analyses that walk it (12 bytes
// each). The searches and timings behind it: docs/performance.md.
constexpr ExactBudget kExactBudget = {100000, int64_t{16} << 20};

class ExactReliability {
public:
    // Compiles the system between jstart and jend; throws Exception as a run
    // would refuse, and ExactLimitError past a limit of its own: budget, the
    // values an evaluation holds, the accuracy of the MTTF.
    ExactReliability(const NetworkDescription& network, int32_t jstart, int32_t jend,
                     const ExactBudget& budget = kExactBudget);

    double Reliability(double t) const;  // R(t) for t >= 0; allocates nothing
    // 1 - R(t) for t >= 0, summed from the failing end (DiagramUnreliability
    // of core/decision_diagram.h): its relative digits kept however near 1 R(t)
    // is. Allocates nothing.
    double Unreliability(double t) const;
    double Mttf() const;                 // integral of R over [0, inf)
    int32_t ElementCount() const;        // elements of the run's element list
    int32_t DiagramSize() const;         // decision nodes, for measurements

    // The most values one evaluation holds at a time, in an array on its stack
    // (32 KiB). The worst network of a random search holds 461, the one
    // climbed from it 4014; the constructor refuses a diagram that would hold more.
    static constexpr int32_t kMaxLiveValues = 4096;

    // The diagram itself, for analyses that walk it (importance): its root
    // is the last node, its variables are the diagram's order of the
    // elements, its elements those of Elements().
    const DecisionDiagram& Diagram() const { return diagram_; }
    // The run's element list, in its own order.
    const std::vector<Element>& Elements() const { return elements_; }
    // Per path of the run's path table, one bit per element (by index in
    // Elements()) for each element the path needs.
    const std::vector<uint64_t>& ElementPaths() const { return element_paths_; }
    // The least total rate of any path, of a path's variables as given by
    // rates: 1 / that is the time scale the MTTF's quadrature samples on.
    double SlowestPathRate(const double* rates) const;

    // One node of the diagram. Once built, low, high and slot name places in
    // an evaluation's array of values, whose places 0 and 1 hold the constants.
    struct Decision {
        int32_t variable;  // position in the diagram's order, an index into Diagram().rates
        int32_t low;       // the value below when the element has failed
        int32_t high;      // ... and when it works
        int32_t slot;      // where this node's value goes
    };

private:
    double Integrate(double slowest_path_rate, const std::string& system) const;
    // The root's value, each decision's (1 - p) value(low) + p value(high)
    // with the constants valued as given: (0, 1) gives R, (1, 0) gives 1 - R.
    double Evaluate(double t, double failed_value, double working_value) const;

    DecisionDiagram diagram_;           // the decisions with their children as nodes, not slots
    std::vector<Element> elements_;
    std::vector<uint64_t> element_paths_;
    std::vector<uint64_t> variable_paths_;  // as element_paths_, one bit per variable
    std::vector<Decision> decisions_;   // children before parents
    int32_t root_ = 0;                  // the place of R(t) after an evaluation
    int32_t slot_count_ = 0;            // places an evaluation uses
    int32_t element_count_ = 0;
    double mttf_ = 0.0;
};

}  // namespace velmira
