// The words of the refusals that both kinds of run share, so that one rule
// reads the same whichever engine refuses: the caller names the nodes as its
// network does ("3" and "node 3 and node 8" in the ten-node run, "node 'plant'"
// in a general network); the rule and the advice are written here once.
#pragma once

#include <string>

namespace velmira {

// A run from a node to itself. node: "3", "node 'plant'".
std::string SameNodesRefusal(const std::string& node);

// Start and end not joined in the intact network. pair: "node 0 and node 8";
// why, when not empty, says more (where each of the two lies).
std::string NoPathRefusal(const std::string& pair, const std::string& why = "");

// Start and end joined by elements that never fail: no time to failure.
// path: the nodes of such a path, as "'a' 'b' 'c'".
std::string NeverFailsRefusal(const std::string& path, const std::string& pair);

// A time that is not finite or is below 0, of every engine and window alike.
// what names the time ("The mission time of the importance measures"); time
// is the value as the caller shows it (the text typed), or t to its last digit.
std::string TimeRefusal(const std::string& what, const std::string& time);
std::string TimeRefusal(const std::string& what, double t);

}  // namespace velmira
