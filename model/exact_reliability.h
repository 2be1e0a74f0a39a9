// The exact reliability of the system a run simulates: the probability R(t) that
// a path of working elements still joins the start to the end node at time t,
// and its integral, the mean time to failure. No sampling: the path table is
// compiled into a reduced ordered binary decision diagram once, then each R(t)
// costs one pass over it. Refuses what a run refuses, with the same messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/network.h"

namespace velmira {

// What compiling one diagram may take: its decisions, and the bytes its
// decisions and its memo hold. Both are checked at every new decision, so a
// diagram past either is refused while it grows, before it costs more.
struct ExactBudget {
    int32_t decisions;
    int64_t bytes;
};

// The budget of every diagram, so that no network keeps its caller waiting
// more than about 100 ms. The largest diagram a random search found among
// accepted networks has 9982 decisions: a chart's whole job on it (build, MTTF,
// 101 points) takes 10 ms on a busy two-core machine. Climbing from it finds
// 84387 decisions (86 ms) and nothing larger. The cost grows with the
// decisions, so 100000 keeps every job near 100 ms with some room above the
// largest known. At about 90 bytes a decision they hold 9 MiB; the 16 MiB cap
// on the bytes leaves the decisions to bind first.
constexpr ExactBudget kExactBudget = {100000, int64_t{16} << 20};

class ExactReliability {
public:
    // Compiles the system between jstart and jend; throws Exception as a run
    // would refuse, and ExactLimitError past a limit of its own: budget, the
    // values an evaluation holds, the accuracy of the MTTF.
    ExactReliability(const NetworkDescription& network, int32_t jstart, int32_t jend,
                     const ExactBudget& budget = kExactBudget);

    double Reliability(double t) const;  // R(t) for t >= 0; allocates nothing
    double Mttf() const;                 // integral of R over [0, inf)
    int32_t ElementCount() const;        // elements of the run's element list
    int32_t DiagramSize() const;         // decision nodes, for measurements

    // The most values one evaluation holds at a time, in an array on its stack
    // (32 KiB). The worst network of a random search holds 461, the one
    // climbed from it 4014; the constructor refuses a diagram that would hold more.
    static constexpr int32_t kMaxLiveValues = 4096;

    // One node of the diagram. Once built, low, high and slot name places in
    // an evaluation's array of values, whose places 0 and 1 hold the constants.
    struct Decision {
        int32_t variable;  // position in the diagram's order, an index into rates_
        int32_t low;       // the value below when the element has failed
        int32_t high;      // ... and when it works
        int32_t slot;      // where this node's value goes
    };

private:
    double Integrate(double slowest_path_rate, const std::string& system) const;

    std::vector<double> rates_;         // failure rate of each variable, in the diagram's order
    std::vector<Decision> decisions_;   // children before parents
    int32_t root_ = 0;                  // the place of R(t) after an evaluation
    int32_t slot_count_ = 0;            // places an evaluation uses
    int32_t element_count_ = 0;
    double mttf_ = 0.0;
};

}  // namespace velmira
