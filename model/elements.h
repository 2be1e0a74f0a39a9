// The element list of a run: the nodes on the paths of the intact network (in
// order of first appearance) followed by the links between two such nodes (read
// from the lower triangle, by higher then lower end), each with its failure rate.
// The list never grows past kMaxElements records.
#pragma once

#include <cstdint>
#include <string>

#include "core/element_kind.h"
#include "model/model_state.h"
#include "model/network.h"

namespace velmira {

struct Element {
    ElementKind kind;
    int32_t node_a;  // the node; for a link its higher-numbered end
    int32_t node_b;  // for a link its lower-numbered end; 0 for a node
    double rate;
};

using ElementList = Element[kMaxElements];

// Fills list from state.path_table and network, sets node_used and link_taken
// for what it takes and returns the number of elements; link_count receives the
// number of links among them. Expects the flags and the list cleared; stops
// adding once the list is full (CountElements tells whether it would overflow).
int32_t BuildElementList(ModelState& state, const NetworkDescription& network, int32_t& link_count,
                         ElementList& list);

// A stable name for people and files: "node 3", or "link 7-2" for the link
// between nodes 7 and 2, higher-numbered end first.
std::string ElementName(const Element& element);

// The number of elements the paths of table would give, without building the list.
int32_t CountElements(const PathTable& table, const NetworkDescription& network);

}  // namespace velmira
