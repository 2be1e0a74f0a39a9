/*
 * Checks a network and its terminals and builds the plan that both exact engines start from.
 * PlanFrontier checks the end indices, then every node rate, link end and link rate. It then
 * refuses a pair with no path, one that never fails and one whose least path rate overflows. Last
 * it orders the links and refuses a frontier wider than kMaxFrontierWidth before PlanSweep builds
 * the steps. PlanTerminalFrontier does the same for K terminals and hands a pair of them to
 * PlanFrontier.
 */
#include "graph/frontier_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "core/printable_text.h"
#include "core/refusal_text.h"
#include "graph/frontier_states.h"
#include "graph/graph_index.h"
#include "graph/least_rate_path.h"
#include "graph/terminal_trials.h"

namespace velmira {

namespace {

// "0 to 4", or what to do about a network of no nodes.
std::string Allowed(const GeneralNetwork& network)
{
    // Tested first because with no nodes, nodes.size() - 1 would wrap around. For five nodes the
    // text is "allowed are 0 to 4".
    if (network.nodes.empty()) return "the network has no nodes: add some";
    return "allowed are 0 to " + std::to_string(network.nodes.size() - 1);
}

void CheckEnd(const GeneralNetwork& network, int32_t node, const char* role)
{
    // The sign is tested before the cast, so a negative node cannot become a huge size_t that
    // passes.
    if (node >= 0 && static_cast<size_t>(node) < network.nodes.size()) return;
    throw Exception(std::string("The ") + role + " node " + std::to_string(node) + " is not a node of the network; " +
                    Allowed(network));
}

void CheckElements(const GeneralNetwork& network)
{
    for (const GeneralNode& node : network.nodes) CheckFailureRate(node.rate, "node '" + ShortText(node.id) + "'", "The network");
    for (size_t i = 0; i < network.links.size(); ++i) {
        const GeneralLink& link = network.links[i];
        for (int32_t end : {link.from, link.to})
            if (end < 0 || static_cast<size_t>(end) >= network.nodes.size())
                throw Exception("Link " + std::to_string(i) + " joins the node " + std::to_string(end) +
                                ", which the network does not have; " + Allowed(network));
        CheckFailureRate(link.rate, "the link " + std::to_string(i), "The network");
    }
}

// Refuses a system with no path, one that never fails, and one whose
// least path rate is past the largest double; returns that rate.
double CheckServable(const GeneralNetwork& network, int32_t start, int32_t end, const std::string& between)
{
    const std::string pair = RefusalPair(network, start, end);
    const LeastRatePath path = FindLeastRatePath(network, start, end);
    // A zero rate means a path whose elements never fail, so the system never fails either; an
    // infinite rate means the added rates overflowed a double.
    if (!path.joined) throw Exception(NoPathRefusal(pair));
    if (path.rate == 0.0) throw Exception(NeverFailsRefusal(PathText(network, path), pair));
    if (!std::isfinite(path.rate))
        throw Exception("The failure rates along every path " + between +
                        " add up to more than the largest number the analysis can hold; use rates below 1E300");
    return path.rate;
}

// "among node 'a', node 'b', node 'c'", the first few named.
std::string AmongText(const GeneralNetwork& network, const std::vector<int32_t>& terminals)
{
    // With six terminals, four are named and ", ..." follows.
    constexpr size_t kShown = 4;
    std::string text = "among the " + std::to_string(terminals.size()) + " terminals ";
    for (size_t i = 0; i < terminals.size() && i < kShown; ++i)
        text += (i ? ", " : "") + RefusalName(network, terminals[i]);
    return text + (terminals.size() > kShown ? ", ..." : "");
}

// LeastTerminalRate, refused past the largest double.
double CheckedTerminalRate(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                           const std::string& among)
{
    const double rate = LeastTerminalRate(network, terminals);
    if (!std::isfinite(rate))
        throw Exception("The failure rates along every path " + among +
                        " add up to more than the largest number the analysis can hold; use rates below 1E300");
    return rate;
}

void CheckWidth(int32_t width, const std::string& between)
{
    // Frontier labels are bytes, so a wider frontier is refused with ExactLimitError, whose
    // message points to the Monte Carlo analysis instead.
    if (width <= kMaxFrontierWidth) return;
    throw ExactLimitError(ExactLimitError::Limit::Width, kMaxFrontierWidth,
                          "The diagram " + between + " would hold " + std::to_string(width) +
                              " nodes in its frontier at once; the exact analysis holds at most " +
                              std::to_string(kMaxFrontierWidth) +
                              ": use the Monte Carlo analysis (--trials) for this network instead");
}

}  // namespace

int64_t SweepBytes(const FrontierSweep& sweep)
{
    // Capacity rather than size, so reserved room is counted too; each decision step is charged
    // the sum of the listed sizes.
    return static_cast<int64_t>(sweep.steps.capacity() * sizeof(SweepStep) +
                                sweep.exits.capacity() * sizeof(PositionExits) +
                                sweep.decision_steps.capacity() * (2 * sizeof(int32_t) + sizeof(double) +
                                                                   sizeof(GeneralElement) + sizeof(int64_t)));
}

FrontierPlan PlanFrontier(const GeneralNetwork& network, int32_t start, int32_t end, FrontierOrder order)
{
    CheckEnd(network, start, "start");
    CheckEnd(network, end, "end");
    // Reached only after both ends are checked, so RefusalName is given nodes of the network.
    if (start == end)
        throw Exception(SameNodesRefusal(RefusalName(network, start)));
    // Runs before the path search and LinkOrder, which expects every link's ends to be nodes.
    CheckElements(network);
    FrontierPlan plan;
    plan.between = "between " + RefusalName(network, start) + " and " + RefusalName(network, end);
    plan.least_path_rate = CheckServable(network, start, end, plan.between);
    const std::vector<int32_t> links = LinkOrder(network, start, order);
    // Measured over the chosen order and refused before PlanSweep builds anything.
    CheckWidth(FrontierWidth(network, links), plan.between);
    plan.sweep = PlanSweep(network, start, end, links);
    plan.directed = network.HasDirectedLinks();
    return plan;
}

FrontierPlan PlanTerminalFrontier(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                                  FrontierOrder order)
{
    CheckElements(network);
    // Two terminals go to PlanFrontier, which checks the elements again and returns a plan with
    // terminals left false.
    CheckTerminals(network, GraphIndex::Of(network), terminals);
    if (terminals.size() == 2) return PlanFrontier(network, terminals[0], terminals[1], order);
    FrontierPlan plan;
    plan.between = AmongText(network, terminals);
    plan.least_path_rate = CheckedTerminalRate(network, terminals, plan.between);
    // As with a start node, only the links of the first terminal's part of the network are
    // ordered.
    const std::vector<int32_t> links = LinkOrder(network, terminals[0], order);
    CheckWidth(FrontierWidth(network, links), plan.between);
    plan.sweep = PlanTerminalSweep(network, terminals, links);
    plan.terminals = true;
    return plan;
}

}  // namespace velmira
