// The exact reliability of the system a run simulates: the probability R(t) that
// a path of working elements still joins the start to the end node at time t,
// and its integral, the mean time to failure. No sampling: the path table is
// compiled into a reduced ordered binary decision diagram once, then each R(t)
// costs one pass over it. Refuses what a run refuses, with the same messages.
#pragma once

#include <cstdint>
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

    // The most values one evaluation keeps at a time (see Reliability). Every
    // accepted network needs at most this many; the constructor checks it.
    static constexpr int32_t kMaxLiveValues = 4096;

    struct Decision {
        int32_t variable;  // position in the diagram's order, an index into rates_
        int32_t low;       // the diagram below when the element has failed
        int32_t high;      // ... and when it works
        int32_t slot;      // where an evaluation keeps this node's value
    };

private:
    double Integrate(double slowest_path_rate) const;

    std::vector<double> rates_;         // failure rate of each variable, in the diagram's order
    std::vector<Decision> decisions_;   // children before parents; the root is the last
    int32_t root_ = 0;                  // kFalse, kTrue or 2 + an index into decisions_
    int32_t slot_count_ = 0;
    int32_t element_count_ = 0;
    double mttf_ = 0.0;
};

}  // namespace velmira
