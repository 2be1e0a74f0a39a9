// The steps a frontier diagram takes over a network's links in a given order:
// a node enters the frontier just before its first link and leaves it just
// after its last, and every step names the frontier positions it touches, so
// that a state is a plain array over the positions. An element that can fail
// (rate above 0) is a variable, decided at its step: a node when it enters, a link when it comes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/element_kind.h"
#include "graph/general_network.h"

namespace velmira {

// A node or a link of a GeneralNetwork, by its index there.
struct GeneralElement {
    ElementKind kind;
    int32_t index;
    bool operator==(const GeneralElement& o) const { return kind == o.kind && index == o.index; }
};

struct SweepStep {
    enum class Kind : uint8_t {
        Enter,  // a new position at the end of the frontier
        Link,   // joins positions a and b (a to b only when directed)
        Leave,  // position a goes; the positions after it move down by one
    };
    // Of an entering node. A terminal's step holds in b how many terminals
    // enter after it, so that a state knows when it has met them all.
    enum class Role : uint8_t { Other, Start, End, Terminal };
    Kind kind;
    Role role = Role::Other;
    bool decides = false;   // the element is a variable: the step depends on whether it works
    bool directed = false;
    int32_t a = 0;
    int32_t b = 0;
};

// The nodes a frontier position's links still to come lead to, each once,
// counting the link about to be decided.
struct PositionExits {
    uint64_t frontier = 0;     // one bit per frontier position
    int32_t future = -1;       // a node not yet met, when future_count is 1
    int32_t future_count = 0;  // the nodes not yet met, counted up to 2
};

// The widest frontier whose exits are kept: one bit per position.
constexpr int32_t kMaxSettledWidth = 64;

struct FrontierSweep {
    std::vector<SweepStep> steps;
    // Per variable, in the order they are decided: its step, its element,
    // its failure rate, and the frontier's width just before its step (the
    // length of the states it is decided in).
    std::vector<int32_t> decision_steps;
    std::vector<GeneralElement> variables;
    std::vector<double> rates;
    std::vector<int32_t> widths;
    int32_t width = 0;  // the most positions the frontier holds at once

    // Per variable whose frontier holds at most kMaxSettledWidth positions,
    // where the exits of its positions start in exits; -1 for the others.
    std::vector<int64_t> exits_at;
    std::vector<PositionExits> exits;
};

// The sweep over the links of order (indices into network.links, no
// self-loops, each link once), whose ends enter as they are first met.
FrontierSweep PlanSweep(const GeneralNetwork& network, int32_t start, int32_t end, const std::vector<int32_t>& order);
// The same sweep with every node of terminals entering as Role::Terminal.
FrontierSweep PlanTerminalSweep(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                                const std::vector<int32_t>& order);

}  // namespace velmira
