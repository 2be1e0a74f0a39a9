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

class ExactReliability {
public:
    // Compiles the system between jstart and jend; throws Exception as a run would refuse.
    ExactReliability(const NetworkDescription& network, int32_t jstart, int32_t jend);

    double Reliability(double t) const;  // R(t) for t >= 0; allocates nothing
    double Mttf() const;                 // integral of R over [0, inf)
    int32_t ElementCount() const;        // elements of the run's element list
    int32_t DiagramSize() const;         // decision nodes, for measurements

    // The most values one evaluation holds at a time, in an array on its stack
    // (32 KiB). The largest diagrams found among accepted networks hold about
    // 500; the constructor refuses a diagram that would hold more.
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
