// Exact reductions of a network between two nodes, in linear time and to a
// fixed point: what no path between them crosses is dropped, a node of two
// links goes with them into a link in series, links between the same nodes
// into one in parallel. Each reduced element stands for a series-parallel
// compound of original ones: its survival for the exact engine, and its trial
// lifetime folded from theirs (least in series, largest in parallel), so a
// reduced trial gives the unreduced time bit for bit. Of a network with
// directed links only what no path from start to end can use is dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "core/compound_survival.h"
#include "graph/general_network.h"

namespace velmira {

// What one element of the reduced network stands for: survival's parts, each
// an original element numbered as a trial numbers them (the nodes, then
// node count + link).
struct ReducedElement {
    CompoundSurvival survival;
    std::vector<int32_t> parts;  // per survival.part_rates entry
    bool IsCompound() const;     // a parallel somewhere: not one exponential
};

struct ReductionCounts {
    int64_t nodes_before = 0;
    int64_t links_before = 0;
    int64_t nodes_after = 0;
    int64_t links_after = 0;
    int64_t dropped_nodes = 0;  // off every path between the two nodes
    int64_t dropped_links = 0;
    int64_t series_nodes = 0;   // nodes of two links taken into a link in series
    int64_t parallel_links = 0;  // links taken into one beside them
};

struct NetworkReduction {
    // Whether network below is in use; false for a start or
    // end that is not a node or the same node, a fault the engines refuse
    // (a rate or a link's end), the two nodes not joined, or nothing reduced.
    bool reduced = false;
    GeneralNetwork network;  // the kept nodes (ids, labels, positions) in their order, and the links standing for compounds
    int32_t start = -1;      // in network
    int32_t end = -1;
    // Per element of network, its nodes then its links: what it stands for.
    // A link's rate in network is its parts' summed rate where it is one
    // exponential, else a rate whose exponential its survival never falls
    // below (the sum over a series, the least over a parallel), 0 where it
    // never fails.
    std::vector<ReducedElement> elements;
    std::vector<double> original_rates;  // per original element, as a trial numbers them
    ReductionCounts counts;
    bool HasCompounds() const;
};

// The reduction of network between start and end; not reduced (and the
// network left to the engines as it is) in the cases listed above.
NetworkReduction ReduceNetwork(const GeneralNetwork& network, int32_t start, int32_t end);

// Per link of network, whether ReduceNetwork keeps it (it lies on a path
// between start and end, the way it goes); empty in the cases it reduces
// nothing in, a fault or start and end not joined. Linear in the size.
std::vector<char> ReducedLinksOnPaths(const GeneralNetwork& network, int32_t start, int32_t end);

// Per variable of a diagram built on the reduced network (in variable order,
// each a reduced element as its sweep names it: nodes by index, links by
// node count + index), its compound survival, or no terms where it is one
// exponential: what FrontierDiagram::SetCompoundSurvivals takes.
std::vector<CompoundSurvival> VariableSurvivals(const NetworkReduction& reduction,
                                                const std::vector<int32_t>& variable_elements);

// A reduced trial's lifetimes from the original ones: per reduced element,
// the least over a series and the largest over a parallel of its parts'.
// Scratch is sized once: a trial allocates nothing.
class LifetimeFold {
public:
    explicit LifetimeFold(const NetworkReduction& reduction);
    void Fold(const double* original_lives, double* reduced_lives);

private:
    const NetworkReduction& reduction_;
    // Per reduced element whether it is its parts in parallel, each one
    // exponential (a set of parallel links, its parts' largest lifetime
    // taken in one pass rather than through the stack).
    std::vector<char> flat_parallel_;
    std::vector<double> stack_;
};

}  // namespace velmira
