#include "core/diagram_cut_sets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <string>

#include "core/exception.h"
#include "core/refusal_text.h"

namespace velmira {

namespace {

constexpr int32_t kNone = std::numeric_limits<int32_t>::max() / 2;

// The fewest and the most failed elements on a path from each node to the
// failed end (kNone and -kNone where no path leads there): a search for k
// failures enters only nodes whose range holds the failures left.
struct FailureRange {
    std::vector<int32_t> fewest, most;
};

FailureRange RangeOf(const DecisionDiagram& d)
{
    const size_t n = d.nodes.size() + kFirstDiagramNode;
    FailureRange r{std::vector<int32_t>(n), std::vector<int32_t>(n)};
    r.fewest[kFailedDiagramNode] = r.most[kFailedDiagramNode] = 0;
    r.fewest[kWorkingDiagramNode] = kNone;
    r.most[kWorkingDiagramNode] = -kNone;
    for (size_t k = 0; k < d.nodes.size(); ++k) {
        const DiagramNode& node = d.nodes[k];
        const size_t at = k + kFirstDiagramNode, low = size_t(node.low), high = size_t(node.high);
        r.fewest[at] = std::min(r.fewest[high], std::min(kNone, r.fewest[low] + 1));
        r.most[at] = std::max(r.most[high], std::max(-kNone, r.most[low] + 1));
    }
    return r;
}

// A cut set found on a path is minimal unless it holds a minimal one of a
// lower order, all of which are known by then (the orders are searched one
// by one): its subsets are looked up among them, or for a large set each
// of them is checked against it.
class Minimality {
public:
    explicit Minimality(int32_t elements) : marked_(size_t(std::max(elements, 1)), false) {}

    bool IsMinimal(const std::vector<int32_t>& set)
    {
        if (set.size() <= kSubsetsUpTo) {
            std::vector<int32_t> subset;
            for (uint32_t mask = 1; mask + 1 < (1u << set.size()); ++mask) {
                subset.clear();
                for (size_t i = 0; i < set.size(); ++i)
                    if (mask & (1u << i)) subset.push_back(set[i]);
                if (minimal_.count(subset) != 0) return false;
            }
            return true;
        }
        for (int32_t e : set) marked_[size_t(e)] = true;
        const bool holds_one = std::any_of(minimal_.begin(), minimal_.end(), [this](const std::vector<int32_t>& c) {
            return std::all_of(c.begin(), c.end(), [this](int32_t e) { return bool(marked_[size_t(e)]); });
        });
        for (int32_t e : set) marked_[size_t(e)] = false;
        return !holds_one;
    }
    void Add(const std::vector<int32_t>& set) { minimal_.insert(set); }

private:
    static constexpr size_t kSubsetsUpTo = 12;  // 4094 look-ups at most
    struct Hash {
        size_t operator()(const std::vector<int32_t>& v) const
        {
            size_t h = v.size();
            for (int32_t e : v) h = h * 0x9E3779B97F4A7C15ull + size_t(uint32_t(e));
            return h;
        }
    };
    std::unordered_set<std::vector<int32_t>, Hash> minimal_;
    std::vector<bool> marked_;
};

}  // namespace

void SortCutSets(std::vector<CutSet>& sets)
{
    std::sort(sets.begin(), sets.end(), [](const CutSet& a, const CutSet& b) {
        return a.probability != b.probability ? a.probability > b.probability : a.elements < b.elements;
    });
}

void CheckCutSetRequest(int32_t max_order, int32_t max_order_allowed, double t)
{
    if (max_order < 1 || max_order > max_order_allowed)
        throw Exception("The order of the cut sets is " + std::to_string(max_order) + "; allowed are 1 to " +
                        std::to_string(max_order_allowed));
    if (!(t >= 0.0) || !std::isfinite(t))
        throw Exception(TimeRefusal("The time of the cut sets' probabilities", t));
}

CutSets DiagramCutSets(const DecisionDiagram& d, int32_t max_order, double t, const CutSetLimits& limits)
{
    CheckCutSetRequest(max_order, std::max(1, d.element_count), t);
    CutSets result;
    result.time = t;
    result.max_order = max_order;
    result.by_order.resize(size_t(max_order));
    const FailureRange range = RangeOf(d);
    const int32_t deepest = range.most[size_t(d.root)];  // no cut set of a path holds more
    // Failed at the root already (nothing joins), or never failing: no element need fail, or none can make it.
    if (d.root == kFailedDiagramNode || deepest < 1) {
        result.whole_orders = max_order;
        result.complete = result.no_higher_orders = true;
        return result;
    }

    struct Step {
        int32_t node, left;  // the node reached, the failures still to place
        int32_t kept;        // failed elements of the path above it
        int32_t failed;      // the element failed on the arc into it, or -1
    };
    Minimality minimality(d.element_count);
    std::vector<size_t> variable_of(size_t(std::max(d.element_count, 1)));
    for (size_t v = 0; v < d.variable_element.size(); ++v) variable_of[size_t(d.variable_element[v])] = v;
    std::vector<Step> stack;
    std::vector<int32_t> failed;
    int64_t steps = 0;
    auto enterable = [&range](int32_t node, int32_t left) {
        return range.fewest[size_t(node)] <= left && left <= range.most[size_t(node)];
    };
    for (int32_t order = 1; order <= std::min(max_order, deepest); ++order) {
        std::vector<CutSet>& found = result.by_order[size_t(order - 1)];
        bool cut_short = false;
        stack.assign(1, Step{d.root, order, 0, -1});
        while (!stack.empty() && !cut_short) {
            const Step s = stack.back();
            stack.pop_back();
            failed.resize(size_t(s.kept));
            if (s.failed >= 0) failed.push_back(s.failed);
            if (++steps > limits.candidates) {
                cut_short = true;
            } else if (s.node == kFailedDiagramNode) {
                std::vector<int32_t> set = failed;
                std::sort(set.begin(), set.end());
                if (!minimality.IsMinimal(set)) continue;
                if (result.listed + int32_t(found.size()) >= limits.listed) {
                    cut_short = result.listed_limit = true;
                    continue;
                }
                CutSet cut{std::move(set), 1.0};
                found.push_back(std::move(cut));
            } else {
                const DiagramNode& n = d.nodes[size_t(s.node - kFirstDiagramNode)];
                const int32_t kept = int32_t(failed.size());
                if (enterable(n.high, s.left)) stack.push_back(Step{n.high, s.left, kept, -1});
                if (s.left > 0 && enterable(n.low, s.left - 1))
                    stack.push_back(Step{n.low, s.left - 1, kept, d.variable_element[size_t(n.variable)]});
            }
        }
        if (cut_short) {
            found.clear();
            break;
        }
        for (CutSet& cut : found) {
            minimality.Add(cut.elements);
            for (int32_t e : cut.elements) cut.probability *= -std::expm1(-d.rates[variable_of[size_t(e)]] * t);
        }
        SortCutSets(found);
        result.listed += int32_t(found.size());
        result.whole_orders = order;
    }
    if (result.whole_orders >= std::min(max_order, deepest)) {
        result.no_higher_orders = deepest <= max_order;
        result.whole_orders = max_order;
    }
    result.complete = result.whole_orders == max_order;
    return result;
}

}  // namespace velmira
