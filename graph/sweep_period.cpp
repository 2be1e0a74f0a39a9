#include "graph/sweep_period.h"

#include <algorithm>
#include <vector>

namespace velmira {

namespace {

// Each variable's shape as a run of numbers, all of them in one array.
class Shapes {
public:
    explicit Shapes(const FrontierSweep& sweep)
    {
        const size_t variables = sweep.rates.size();
        for (size_t d = 0; d < variables; ++d) {
            begin_.push_back(numbers_.size());
            Add(sweep, d);
        }
        begin_.push_back(numbers_.size());
    }

    int32_t Count() const { return static_cast<int32_t>(begin_.size()) - 1; }

    bool Same(int32_t a, int32_t b) const
    {
        const size_t la = Length(a), lb = Length(b);
        return la == lb && std::equal(numbers_.begin() + Begin(a), numbers_.begin() + Begin(a) + la,
                                      numbers_.begin() + Begin(b));
    }

private:
    std::ptrdiff_t Begin(int32_t d) const { return static_cast<std::ptrdiff_t>(begin_[static_cast<size_t>(d)]); }
    size_t Length(int32_t d) const { return begin_[static_cast<size_t>(d) + 1] - begin_[static_cast<size_t>(d)]; }

    void Add(const FrontierSweep& sweep, size_t d)
    {
        const int32_t width = sweep.widths[d];
        numbers_.push_back(width);
        const size_t from = static_cast<size_t>(sweep.decision_steps[d]);
        const size_t to = d + 1 < sweep.rates.size() ? static_cast<size_t>(sweep.decision_steps[d + 1]) : sweep.steps.size();
        for (size_t s = from; s < to; ++s) {
            const SweepStep& step = sweep.steps[s];
            numbers_.push_back(static_cast<int64_t>(step.kind) | static_cast<int64_t>(step.role) << 4 |
                               int64_t{step.decides} << 8 | int64_t{step.directed} << 9);
            numbers_.push_back(step.a);
            numbers_.push_back(step.b);
        }
        numbers_.push_back(-1);
        AddExits(sweep, d, width);
    }

    // A state compares the nodes not yet met only with each other at one
    // variable, so they count by their order of first mention there.
    void AddExits(const FrontierSweep& sweep, size_t d, int32_t width)
    {
        const int64_t at = sweep.exits_at[d];
        numbers_.push_back(at >= 0);
        if (at < 0) return;
        std::vector<int32_t> named;
        for (int32_t p = 0; p < width; ++p) {
            const PositionExits& e = sweep.exits[static_cast<size_t>(at + p)];
            int64_t future = -1;
            if (e.future_count == 1) {
                const auto seen = std::find(named.begin(), named.end(), e.future);
                future = seen - named.begin();
                if (seen == named.end()) named.push_back(e.future);
            }
            numbers_.push_back(static_cast<int64_t>(e.frontier));
            numbers_.push_back(e.future_count);
            numbers_.push_back(future);
        }
    }

    std::vector<int64_t> numbers_;
    std::vector<size_t> begin_;
};

// The run of variables d with d and d - period alike that holds middle, as [from, to).
std::pair<int32_t, int32_t> RunThrough(const Shapes& shapes, int32_t middle, int32_t period)
{
    int32_t from = middle, to = middle;
    while (from - 1 - period >= 0 && shapes.Same(from - 1, from - 1 - period)) --from;
    while (to < shapes.Count() && shapes.Same(to, to - period)) ++to;
    return {from, to};
}

}  // namespace

SweepPeriod FindSweepPeriod(const FrontierSweep& sweep)
{
    const Shapes shapes(sweep);
    const int32_t count = shapes.Count();
    const int32_t middle = count / 2;
    for (int32_t period = 1; kLeastPeriods * period <= count && middle - period >= 0; ++period) {
        if (!shapes.Same(middle, middle - period)) continue;
        const auto [from, to] = RunThrough(shapes, middle, period);
        // from - period is the run's first variable: its shape recurs from from on.
        if (to - (from - period) >= kLeastPeriods * period) return {period, from - period, to};
    }
    return {};
}

}  // namespace velmira
