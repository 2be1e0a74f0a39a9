#include "core/compound_survival.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace velmira {

namespace {

// The parts [first, first + count) in series, their rates summed (the part
// pinned working left out, the part pinned failed failing them all).
SurvivalPair ExponentialAt(const CompoundSurvival& c, size_t first, int32_t count, double t, int32_t pinned,
                           bool pinned_works)
{
    double rate = 0.0;
    for (size_t i = first; i < first + static_cast<size_t>(count); ++i) {
        if (static_cast<int32_t>(i) == pinned) {
            if (!pinned_works) return SurvivalPair{0.0, 1.0};
            continue;
        }
        rate += c.part_rates[i];
    }
    return SurvivalPair{std::exp(-rate * t), -std::expm1(-rate * t)};
}

// A product below the least normal double has lost its digits already, and
// rounding there sticks it at the least subnormal however many factors below
// 1 follow, each of them some hundred times slower than a normal product (a
// bundle of a million links in parallel): it is taken as the 0 it tends to.
double Flushed(double product) { return product < DBL_MIN ? 0.0 : product; }

// Series: works = prod works, fails summed as fails_a + fails_b works_a, each
// term positive; parallel the same with the roles swapped.
void Join(SurvivalPair& acc, const SurvivalPair& o, bool series)
{
    if (series) {
        acc.fails += o.fails * acc.works;
        acc.works = Flushed(acc.works * o.works);
    } else {
        acc.works += o.works * acc.fails;
        acc.fails = Flushed(acc.fails * o.fails);
    }
}

SurvivalPair Combined(const SurvivalPair* operands, int32_t count, bool series)
{
    SurvivalPair acc = operands[0];
    for (int32_t k = 1; k < count; ++k) Join(acc, operands[k], series);
    return acc;
}

// A step over exponentials alone (a set of parallel links), joined as each
// is worked out rather than kept for the step: the same products in the
// same order, without a stack as long as the parts.
bool Flat(const CompoundSurvival& compound)
{
    const std::vector<CompoundTerm>& terms = compound.terms;
    if (terms.size() < 3 || terms.back().step == CompoundStep::Exponential ||
        size_t(terms.back().count) + 1 != terms.size())
        return false;
    return std::all_of(terms.begin(), terms.end() - 1,
                       [](const CompoundTerm& term) { return term.step == CompoundStep::Exponential; });
}

}  // namespace

SurvivalPair CompoundSurvivalAt(const CompoundSurvival& compound, double t, int32_t pinned, bool pinned_works)
{
    if (Flat(compound)) {
        const bool series = compound.terms.back().step == CompoundStep::Series;
        SurvivalPair acc = ExponentialAt(compound, 0, compound.terms[0].count, t, pinned, pinned_works);
        size_t part = size_t(compound.terms[0].count);
        for (size_t k = 1; k + 1 < compound.terms.size(); ++k) {
            Join(acc, ExponentialAt(compound, part, compound.terms[k].count, t, pinned, pinned_works), series);
            part += size_t(compound.terms[k].count);
        }
        return acc;
    }
    std::vector<SurvivalPair> stack;
    stack.reserve(compound.terms.size());
    size_t part = 0;
    for (const CompoundTerm& term : compound.terms) {
        if (term.step == CompoundStep::Exponential) {
            stack.push_back(ExponentialAt(compound, part, term.count, t, pinned, pinned_works));
            part += static_cast<size_t>(term.count);
            continue;
        }
        const size_t first = stack.size() - static_cast<size_t>(term.count);
        const SurvivalPair result = Combined(stack.data() + first, term.count, term.step == CompoundStep::Series);
        stack.resize(first);
        stack.push_back(result);
    }
    return stack.empty() ? SurvivalPair{} : stack.back();
}

}  // namespace velmira

namespace velmira {

namespace {

// The compound's value as an affine map of one operand's (fails, works):
// out.fails = ff f + fw w + bf, out.works = wf f + ww w + bw. A series or
// parallel step is such a map of its accumulator and of its operand, with
// coefficients that are survival values, so every map composed of them has
// coefficients of 0 or more.
struct AffineMap {
    double ff = 1.0, fw = 0.0, wf = 0.0, ww = 1.0, bf = 0.0, bw = 0.0;
    SurvivalPair Of(double fails, double works) const
    {
        return SurvivalPair{wf * fails + ww * works + bw, ff * fails + fw * works + bf};
    }
};

// The map of the step that takes the operand o into the accumulator, as a
// map of the accumulator: series (f, w) -> (f + o.f w, o.w w), parallel
// (f, w) -> (o.f f, w + o.w f).
AffineMap StepOf(const SurvivalPair& o, bool series)
{
    AffineMap m;
    if (series) {
        m.fw = o.fails;
        m.ww = o.works;
    } else {
        m.ff = o.fails;
        m.wf = o.works;
    }
    return m;
}

// outer after inner; its coefficients flushed as Combined's products are.
AffineMap Then(const AffineMap& outer, const AffineMap& inner)
{
    AffineMap m;
    m.ff = Flushed(outer.ff * inner.ff + outer.fw * inner.wf);
    m.fw = Flushed(outer.ff * inner.fw + outer.fw * inner.ww);
    m.wf = Flushed(outer.wf * inner.ff + outer.ww * inner.wf);
    m.ww = Flushed(outer.wf * inner.fw + outer.ww * inner.ww);
    m.bf = Flushed(outer.ff * inner.bf + outer.fw * inner.bw + outer.bf);
    m.bw = Flushed(outer.wf * inner.bf + outer.ww * inner.bw + outer.bw);
    return m;
}

// The postfix expression as a tree: a group of parts in series under one
// exponential, or a step over earlier nodes (children_[first, first + count)).
struct ExpressionNode {
    CompoundStep step;
    int32_t first;
    int32_t count;
};

}  // namespace

std::vector<PinnedSurvival> PinnedSurvivalsAt(const CompoundSurvival& compound, double t)
{
    std::vector<ExpressionNode> nodes;
    std::vector<int32_t> children, stack;
    int32_t part = 0;
    for (const CompoundTerm& term : compound.terms) {
        if (term.step == CompoundStep::Exponential) {
            nodes.push_back({term.step, part, term.count});
            part += term.count;
        } else {
            const size_t from = stack.size() - static_cast<size_t>(term.count);
            nodes.push_back({term.step, static_cast<int32_t>(children.size()), term.count});
            children.insert(children.end(), stack.begin() + static_cast<std::ptrdiff_t>(from), stack.end());
            stack.resize(from);
        }
        stack.push_back(static_cast<int32_t>(nodes.size() - 1));
    }
    std::vector<PinnedSurvival> pinned(compound.part_rates.size());
    if (nodes.empty()) return pinned;

    // Upward: each node's value, children before parents as postfix lists them.
    std::vector<SurvivalPair> value(nodes.size()), operands;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const ExpressionNode& n = nodes[k];
        if (n.step == CompoundStep::Exponential) {
            value[k] = ExponentialAt(compound, static_cast<size_t>(n.first), n.count, t, -1, false);
            continue;
        }
        operands.clear();
        for (int32_t c = 0; c < n.count; ++c) operands.push_back(value[size_t(children[size_t(n.first + c)])]);
        value[k] = Combined(operands.data(), n.count, n.step == CompoundStep::Series);
    }

    // Downward: each node's map to the root, parents before children. A
    // child at place j is taken in by the accumulator of the places before it
    // (scale s and shift p), then every later operand's step (suffix).
    std::vector<AffineMap> to_root(nodes.size());
    std::vector<AffineMap> suffix;
    for (size_t k = nodes.size(); k-- > 0;) {
        const ExpressionNode& n = nodes[k];
        if (n.step == CompoundStep::Exponential) continue;
        const bool series = n.step == CompoundStep::Series;
        const int32_t* kids = children.data() + n.first;
        suffix.assign(size_t(n.count), AffineMap{});
        for (int32_t j = n.count - 1; j-- > 0;)
            suffix[size_t(j)] = Then(suffix[size_t(j + 1)], StepOf(value[size_t(kids[j + 1])], series));
        SurvivalPair before = value[size_t(kids[0])];
        for (int32_t j = 0; j < n.count; ++j) {
            AffineMap place;
            if (j > 0) {
                const double s = series ? before.works : before.fails;
                place.ff = place.ww = s;
                if (series)
                    place.bf = before.fails;
                else
                    place.bw = before.works;
                const SurvivalPair both[2] = {before, value[size_t(kids[j])]};
                before = Combined(both, 2, series);
            }
            to_root[size_t(kids[j])] = Then(to_root[k], Then(suffix[size_t(j)], place));
        }
    }

    // Each part: its group failed outright, or working without its rate.
    std::vector<double> after;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const ExpressionNode& n = nodes[k];
        if (n.step != CompoundStep::Exponential) continue;
        const double* rates = compound.part_rates.data() + n.first;
        after.assign(size_t(n.count) + 1, 0.0);
        for (int32_t i = n.count; i-- > 0;) after[size_t(i)] = rates[i] + after[size_t(i + 1)];
        double before = 0.0;
        for (int32_t i = 0; i < n.count; ++i) {
            const double rate = before + after[size_t(i + 1)];
            PinnedSurvival& p = pinned[size_t(n.first + i)];
            p.failed = to_root[k].Of(1.0, 0.0);
            p.works = to_root[k].Of(-std::expm1(-rate * t), std::exp(-rate * t));
            before += rates[i];
        }
    }
    return pinned;
}

}  // namespace velmira
