// The exact two-terminal reliability of any network: the probability R(t)
// that a path of working elements joins the start to the end node at time t,
// and the mean time to failure, from a reduced ordered binary decision
// diagram built link by link from the network itself. Every node and link that
// can fail (rate above 0) is a variable that works with probability e^(-rate t).
// Once built the diagram is read only: any number of threads may evaluate it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/decision_diagram.h"
#include "graph/frontier_budget.h"
#include "graph/frontier_builder.h"
#include "graph/frontier_order.h"
#include "graph/frontier_plan.h"
#include "graph/frontier_sweep.h"
#include "graph/general_network.h"

namespace velmira {

class FrontierDiagram {
public:
    // Builds the diagram of the system between the nodes of index start and
    // end. Throws Exception for start or end not a node, start equal to end,
    // a link with an end not a node, a rate below 0 or not finite, start and
    // end not joined in the intact network, and for a system that never
    // fails (start and end joined by elements of rate 0: infinite MTTF);
    // ExactLimitError past the budget or a frontier wider than kMaxFrontierWidth.
    // The links come in the order given; by default whichever of breadth
    // first and greedy keeps the frontier narrower (graph/frontier_order.h),
    // since the states of a level grow about exponentially with its width:
    // on the 8 x 8 grid, breadth first from the corner (9 nodes wide) gives
    // 560004 nodes, the grid's own row by row order 1535400.
    FrontierDiagram(const GeneralNetwork& network, int32_t start, int32_t end,
                    const FrontierBudget& budget = kFrontierBudget, FrontierOrder order = FrontierOrder::Narrowest);
    // The diagram of K-terminal reliability: the system works while every
    // node of terminals works and all of them are joined by working elements.
    // Two terminals give the diagram above from the first to the second, bit
    // for bit. Throws Exception for fewer than two terminals, one not a node
    // or given twice, terminals not all joined in the intact network, all of
    // them joined by elements of rate 0, more than two on a network with
    // directed links, and for the faults of the elements named above;
    // ExactLimitError as above.
    FrontierDiagram(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                    const FrontierBudget& budget = kFrontierBudget, FrontierOrder order = FrontierOrder::Narrowest);

    // R(t) for t >= 0 in one pass over the diagram, children first, the
    // values of its nodes in values (resized to DiagramSize() + 2): a caller
    // that evaluates many times keeps one, so that its pages are not mapped
    // anew each time (a diagram of 1E7 nodes holds 80 MB of values). stop,
    // when given and set, ends the pass with DiagramStopped (DiagramReliability).
    double Reliability(double t, std::vector<double>& values, const std::atomic<bool>* stop = nullptr) const;
    double Reliability(double t) const;
    // 1 - R(t) the same way, summed from the failing end
    // (DiagramUnreliability): its relative digits kept however near 1 R(t) is.
    double Unreliability(double t, std::vector<double>& values, const std::atomic<bool>* stop = nullptr) const;
    // The integral of R over [0, inf) by the checked quadrature of
    // MeanTimeToFailure: some hundred evaluations, each time it is called,
    // a large diagram read a block of them per pass (DiagramMttf).
    // Throws ExactLimitError when it cannot be given within kMttfTolerance,
    // DiagramStopped once stop (when given) is set.
    double Mttf(const std::atomic<bool>* stop = nullptr) const;
    // The total rate of the path whose elements fail least: 1 / it is where
    // the MTTF's time scale is sought from.
    double LeastPathRate() const { return least_path_rate_; }

    // The diagram itself, for analyses that walk it (importance); its
    // variables are numbered in the order they are decided, its elements are
    // those of Elements().
    const DecisionDiagram& Diagram() const { return diagram_; }
    const std::vector<GeneralElement>& VariableOrder() const { return sweep_.variables; }
    // Every element that can fail, nodes by index then links by index,
    // whether or not the system depends on it (Diagram().variable_element
    // indexes it).
    const std::vector<GeneralElement>& Elements() const { return elements_; }

    // Gives the variables survivals other than e^(-rate t): per variable (in
    // VariableOrder()), a compound's terms, or none for the plain exponential.
    // For a diagram built on a reduced network (graph/network_reduction.h).
    void SetCompoundSurvivals(std::vector<CompoundSurvival> by_variable) { diagram_.compounds = std::move(by_variable); }

    // Measurements of the construction.
    int64_t DiagramSize() const { return static_cast<int64_t>(diagram_.nodes.size()); }  // decision nodes, reduced
    int64_t SweepNodes() const { return sweep_nodes_; }  // before the reduction: what the budget counts
    int32_t FrontierWidth() const { return sweep_.width; }
    double BuildSeconds() const { return build_seconds_; }
    int64_t BuildBytes() const { return build_bytes_; }  // the peak

private:
    void Build(const GeneralNetwork& network, FrontierPlan plan, const FrontierBudget& budget);
    void ListElements(const GeneralNetwork& network);

    FrontierSweep sweep_;
    std::vector<GeneralElement> elements_;
    DecisionDiagram diagram_;
    double least_path_rate_ = 0.0;  // of the least-rate path: 1 / that is the MTTF's time scale
    std::string between_;           // "between node 'a' and node 'b'", for the messages
    int64_t sweep_nodes_ = 0;
    double build_seconds_ = 0.0;
    int64_t build_bytes_ = 0;
};

}  // namespace velmira
