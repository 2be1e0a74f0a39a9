/*
 * Validates a run's inputs one value at a time; each check throws an Exception whose text quotes
 * the bad value and the allowed range. FindServablePaths lists the paths and then applies the
 * path, element and rate checks in that order, so only the first failing one is reported.
 */
#include "model/refusals.h"

#include <cmath>
#include <sstream>
#include <string>

#include "core/exception.h"
#include "core/refusal_text.h"
#include "model/elements.h"
#include "model/paths.h"

namespace velmira {

namespace {

// The value to 15 significant digits, as the messages give rates.
std::string FifteenDigits(double value)
{
    std::ostringstream text;
    // The default float format with precision 15 gives 15 significant digits, so 0.1 + 0.2 prints
    // as 0.3.
    text.precision(15);
    text << value;
    return text.str();
}

// NaN fails both tests and infinity fails isfinite, so only finite rates above 0 pass.
bool IsPositiveFinite(double rate) { return std::isfinite(rate) && rate > 0.0; }

[[noreturn]] void RefuseRate(const std::string& what, double rate)
{
    throw Exception(what + " is " + FifteenDigits(rate) + "; it must be a finite number above 0");
}

std::string Between(int32_t jstart, int32_t jend)
{
    return "node " + std::to_string(jstart) + " and node " + std::to_string(jend);
}

}  // namespace

void CheckNodeNumber(const char* which, int32_t node)
{
    if (!IsNode(node))
        throw Exception(std::string(which) + " " + std::to_string(node) +
                        " is not a node of the network; allowed are 0 to 9");
}

void CheckTrialCount(int32_t ntests)
{
    if (ntests < 1 || ntests > kMaxTests)
        throw Exception("The number of trials is " + std::to_string(ntests) + "; allowed are 1 to " +
                        std::to_string(kMaxTests));
}

void CheckBarCount(int32_t nbars)
{
    if (nbars < 1 || nbars > kMaxBars)
        throw Exception("The number of bars is " + std::to_string(nbars) + "; allowed are 1 to " +
                        std::to_string(kMaxBars));
}

void CheckRepairSpeed(double repair_speed)
{
    if (!IsPositiveFinite(repair_speed)) RefuseRate("The repair rate", repair_speed);
}

void CheckRates(const NetworkDescription& network)
{
    // One link rate for each unordered pair of nodes, 45 pairs for ten nodes, whether or not the
    // link exists.
    double total = network.frtie * (kNodeCount * (kNodeCount - 1) / 2);
    for (int32_t node = 0; node < kNodeCount; ++node) {
        if (!IsPositiveFinite(network.jfr[node]))
            RefuseRate("The failure rate of node " + std::to_string(node), network.jfr[node]);
        total += network.jfr[node];
    }
    // Checked after the node loop, so a bad node rate is reported first. The total can only be
    // infinite here when every rate is finite but their sum overflows.
    if (!IsPositiveFinite(network.frtie)) RefuseRate("The link failure rate", network.frtie);
    if (!std::isfinite(total))
        throw Exception("The failure rates add up to more than the largest number a run can hold; "
                        "use rates below 1E300");
}

void CheckDistinctNodes(int32_t jstart, int32_t jend)
{
    if (jstart == jend)
        throw Exception(SameNodesRefusal(std::to_string(jstart)));
}

void CheckPathCount(int32_t path_count, bool overflow, int32_t jstart, int32_t jend)
{
    // Overflow is tested before the count, so a listing cut short at kMaxPaths is never reported
    // as having no path.
    if (overflow)
        throw Exception("More than " + std::to_string(kMaxPaths) + " paths join " + Between(jstart, jend) +
                        "; a run allows at most " + std::to_string(kMaxPaths) + ": remove some links");
    if (path_count == 0)
        throw Exception(NoPathRefusal(Between(jstart, jend)));
}

void CheckElementCount(int32_t element_count, int32_t jstart, int32_t jend)
{
    if (element_count > kMaxElements)
        throw Exception("The paths between node " + std::to_string(jstart) + " and node " + std::to_string(jend) +
                        " hold " + std::to_string(element_count) + " elements (nodes and links); a run allows at most " +
                        std::to_string(kMaxElements) + ": remove some links");
}

void CheckPathRates(const PathTable& table, const NetworkDescription& network)
{
    const int32_t rows = PathCount(table);
    for (int32_t r = 0; r < rows; ++r) {
        const double rate = PathRate(table[r], network);
        // Rates at or above kMinPathRate pass; the first row below it stops the check.
        if (rate >= kMinPathRate) continue;
        std::string nodes;
        // Joins the path's nodes with single spaces, for example 0 7 8.
        for (int32_t s = 0; s < PathLength(table[r]); ++s) nodes += (s ? " " : "") + std::to_string(table[r][s]);
        throw Exception("The path " + nodes + " fails at a total rate of " + FifteenDigits(rate) +
                        "; a run needs every path's nodes and links to add up to at least " +
                        FifteenDigits(kMinPathRate) + ", or most intervals would reach 1E10 and be drawn again");
    }
}

int32_t FindServablePaths(PathTable& table, const NetworkDescription& network, int32_t jstart, int32_t jend)
{
    // The element count and the path rates are computed only after the count check has thrown for
    // an empty or overflowing table.
    const PathsFound found = FindPaths(table, jstart, jend, network.connectivity);
    CheckPathCount(found.count, found.overflow, jstart, jend);
    CheckElementCount(CountElements(table, network), jstart, jend);
    CheckPathRates(table, network);
    return found.count;
}

}  // namespace velmira
