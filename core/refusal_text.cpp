/*
 * Builds each refusal sentence by joining the caller's worded pieces (a node, a pair, a path, a
 * time) to fixed text that holds the rule and its advice. The double form of TimeRefusal only
 * turns the number into text and passes it on.
 */
#include "core/refusal_text.h"

#include <cmath>
#include <cstdio>

namespace velmira {

std::string SameNodesRefusal(const std::string& node)
{
    return "The start node and the end node are both " + node + "; choose two different nodes";
}

std::string NoPathRefusal(const std::string& pair, const std::string& why)
{
    return "No path joins " + pair + (why.empty() ? "" : ": " + why) + "; add links that connect them";
}

std::string NeverFailsRefusal(const std::string& path, const std::string& pair)
{
    return "The path " + path + " between " + pair +
           " has only elements that never fail (failure rate 0): the system never fails and its mean time to "
           "failure is infinite; give one of its nodes or links a failure rate above 0";
}

std::string TimeRefusal(const std::string& what, const std::string& time)
{
    return what + " is " + time + "; it must be a finite time of 0 or more";
}

std::string TimeRefusal(const std::string& what, double t)
{
    char digits[32];
    // %.17g prints enough digits to read back the same double, so 0.1 shows as
    // 0.10000000000000001.
    std::snprintf(digits, sizeof digits, "%.17g", std::isnan(t) ? std::fabs(t) : t);  // "nan", never "-nan"
    return TimeRefusal(what, std::string(digits));
}

}  // namespace velmira
