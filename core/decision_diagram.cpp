#include "core/decision_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "core/diagram_stopped.h"
#include "core/exception.h"
#include "core/refusal_text.h"
#include "core/survival_integral.h"

namespace velmira {

namespace {

// A number as the messages print it, to the last digit.
std::string Digits(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// x / y for the ratios of the measures, documented for y = 0.
double Ratio(double x, double y)
{
    if (y > 0.0) return x / y;
    return x > 0.0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
}

// The passes below look at their stop once a run of this many nodes, a
// millisecond or two of work (some 10 ns a node where the diagram is far
// larger than the cache), so that the largest diagram a budget allows is
// stopped as soon as a small one.
constexpr size_t kNodesBetweenStops = size_t(1) << 17;
const char kPassStopped[] = "A pass over the decision diagram was stopped";

// body(k) for k = 0 .. count - 1, in runs between looks at stop.
template <typename Body>
void EachNodeUp(size_t count, const std::atomic<bool>* stop, Body body)
{
    for (size_t k = 0; k < count;) {
        ThrowIfStopped(stop, kPassStopped);
        const size_t until = std::min(count, k + kNodesBetweenStops);
        for (; k < until; ++k) body(k);
    }
}

// body(k) for k = count - 1 down to 0, the same way.
template <typename Body>
void EachNodeDown(size_t count, const std::atomic<bool>* stop, Body body)
{
    for (size_t k = count; k > 0;) {
        ThrowIfStopped(stop, kPassStopped);
        const size_t until = k > kNodesBetweenStops ? k - kNodesBetweenStops : 0;
        while (k > until) body(--k);
    }
}

// Every node's value bottom up, with the constants' values given: (0, 1)
// gives R, (1, 0) gives 1 - R summed from the failure side.
void Upward(const DecisionDiagram& diagram, const Survivals& s, double failed_value, double working_value,
            std::vector<double>& values, const std::atomic<bool>* stop)
{
    values.resize(diagram.nodes.size() + kFirstDiagramNode);
    double* v = values.data();
    v[kFailedDiagramNode] = failed_value;
    v[kWorkingDiagramNode] = working_value;
    const double* works = s.works.data();
    const double* fails = s.fails.data();
    const DiagramNode* nodes = diagram.nodes.data();
    double* out = v + kFirstDiagramNode;
    EachNodeUp(diagram.nodes.size(), stop, [&](size_t k) {
        const DiagramNode& n = nodes[k];
        out[k] = fails[n.variable] * v[n.low] + works[n.variable] * v[n.high];
    });
}

// Doubles in a vector from a 64-byte boundary on, so that each slot's values
// (8 times) fill one cache line.
template <typename Storage>
double* CacheLineAligned(Storage& storage, size_t doubles)
{
    constexpr size_t kLine = 64, kPerLine = kLine / sizeof(double);
    storage.resize(doubles + kPerLine);
    const auto address = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + (kLine - address % kLine) % kLine / sizeof(double);
}

// The slots' values of a sweep are read at random: they should stay in the
// outer cache. A sweep takes as many times as keep them within this: the 10 x
// 10 grid's 387 483 slots take 25 MB at 8 times, a sweep of them 0.1 s where
// one pass a time takes 30 to 60 ms; 16 times a sweep were slower than one.
constexpr size_t kSweepValueBytes = size_t(64) << 20;

// The diagram's nodes as steps over slots: a node's slot is freed once its
// last parent (the highest-numbered, parents coming after their children)
// has read it, and the freed slot taken first is the one freed last, still
// in the cache. A child freed by a node may hold that node's own value: a
// step reads its children before it writes. The last parents are found from
// the root down, a bit a node, so that the pass stays in the cache too.
void BuildSlotSteps(const DecisionDiagram& diagram, DiagramBlockPass& pass)
{
    constexpr uint8_t kFreesLow = 1, kFreesHigh = 2, kReadByNothing = 4;
    const size_t count = diagram.nodes.size();
    std::vector<uint8_t> frees(count, 0);
    std::vector<bool> read(count, false);
    const auto first_reader = [&](int32_t child) {
        if (child < kFirstDiagramNode || read[size_t(child - kFirstDiagramNode)]) return false;
        read[size_t(child - kFirstDiagramNode)] = true;
        return true;
    };
    for (size_t k = count; k-- > 0;) {
        const DiagramNode& n = diagram.nodes[k];
        if (!read[k] && int32_t(k) + kFirstDiagramNode != diagram.root) frees[k] |= kReadByNothing;
        if (first_reader(n.low)) frees[k] |= kFreesLow;
        if (first_reader(n.high)) frees[k] |= kFreesHigh;
    }
    // Written before read, node by node: left unset, not zeroed (some 300 MB on the 10 x 10 grid).
    const std::unique_ptr<int32_t[]> slot_of(new int32_t[count]);
    std::vector<int32_t> free;
    int32_t slots = kFirstDiagramNode;
    const auto slot = [&](int32_t node) { return node < kFirstDiagramNode ? node : slot_of[size_t(node - kFirstDiagramNode)]; };
    pass.steps.clear();
    pass.steps.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const DiagramNode& n = diagram.nodes[k];
        DiagramSlotStep step;
        step.variable = n.variable;
        step.low = slot(n.low);
        step.high = slot(n.high);
        if (frees[k] & kFreesLow) free.push_back(step.low);
        if (frees[k] & kFreesHigh) free.push_back(step.high);
        if (free.empty()) {
            step.out = slots++;
        } else {
            step.out = free.back();
            free.pop_back();
        }
        slot_of[k] = step.out;
        if (frees[k] & kReadByNothing) free.push_back(step.out);
        pass.steps.push_back(step);
    }
    pass.slot_count = slots;
    pass.root_slot = slot(diagram.root);
    pass.lanes = kDiagramTimeBlock;
    while (pass.lanes > 2 && size_t(slots) * pass.lanes * sizeof(double) > kSweepValueBytes) pass.lanes /= 2;
}

// The values of one slot at L times, as one vector: the compiler's
// vectorizer does not see that a step's output and its children never
// overlap, so the lanes are spelt as a vector. Each lane is the scalar
// pass's product and sum (no contraction: -ffp-contract=off).
template <size_t L>
struct LanesOf {
    typedef double Type __attribute__((vector_size(L * sizeof(double))));
    static_assert(sizeof(Type) == L * sizeof(double), "one double a lane");
};
template <size_t L>
using Lanes = typename LanesOf<L>::Type;

// One sweep of the steps at up to L times (count of them; a lane past count
// is given t = 0) into reliabilities: the survivals of every variable at
// each time as SurvivalsAt computes them, then Upward over the slots, every
// time side by side, so that a step's children's values of all its times
// come in one or two lines.
template <size_t L>
void Sweep(const DecisionDiagram& diagram, const double* times, size_t count, DiagramBlockPass& pass,
           double* reliabilities, const std::atomic<bool>* stop, const std::string& stopped)
{
    const size_t variables = diagram.rates.size();
    pass.works.resize(variables * L);
    pass.fails.resize(variables * L);
    for (size_t v = 0; v < variables; ++v)
        for (size_t l = 0; l < L; ++l) {
            const double t = l < count ? times[l] : 0.0;
            pass.works[v * L + l] = std::exp(-diagram.rates[v] * t);
            pass.fails[v * L + l] = -std::expm1(-diagram.rates[v] * t);
        }
    // The stop flag between chunks: a few milliseconds of the sweep each.
    constexpr size_t kChunk = size_t(1) << 20;
    // The children's values are read at random among the slots: asked for
    // this many steps ahead, they have come from the outer cache when read.
    constexpr size_t kPrefetchAhead = 64;
    double* v = CacheLineAligned(pass.values, size_t(pass.slot_count) * L);
    std::fill(v + kFailedDiagramNode * L, v + (kFailedDiagramNode + 1) * L, 0.0);
    std::fill(v + kWorkingDiagramNode * L, v + (kWorkingDiagramNode + 1) * L, 1.0);
    const double* works = pass.works.data();
    const double* fails = pass.fails.data();
    const DiagramSlotStep* steps = pass.steps.data();
    for (size_t begin = 0; begin < pass.steps.size(); begin += kChunk) {
        ThrowIfStopped(stop, stopped);
        const size_t end = std::min(pass.steps.size(), begin + kChunk);
        for (size_t k = begin; k < end; ++k) {
            if (k + kPrefetchAhead < end) {
                const DiagramSlotStep& ahead = steps[k + kPrefetchAhead];
                __builtin_prefetch(v + size_t(ahead.low) * L);
                __builtin_prefetch(v + size_t(ahead.high) * L);
            }
            const DiagramSlotStep& n = steps[k];
            Lanes<L> f, w, low, high;
            std::memcpy(&f, fails + size_t(n.variable) * L, sizeof f);
            std::memcpy(&w, works + size_t(n.variable) * L, sizeof w);
            std::memcpy(&low, v + size_t(n.low) * L, sizeof low);
            std::memcpy(&high, v + size_t(n.high) * L, sizeof high);
            const Lanes<L> out = f * low + w * high;
            std::memcpy(v + size_t(n.out) * L, &out, sizeof out);
        }
    }
    for (size_t l = 0; l < count; ++l) reliabilities[l] = v[size_t(pass.root_slot) * L + l];
}

// The probability that the walk from the root, each element drawn at its
// survival, comes to each node; a variable's measure is the sum over its
// nodes of that times the difference of its children. A variable an arc
// skips is not decided there: the function below does not depend on it.
void Downward(const DecisionDiagram& diagram, const Survivals& s, const std::vector<double>& values,
              std::vector<double>& reach, double* birnbaum)
{
    std::fill(birnbaum, birnbaum + diagram.rates.size(), 0.0);
    if (diagram.root < kFirstDiagramNode) return;
    reach.assign(values.size(), 0.0);
    reach[static_cast<size_t>(diagram.root)] = 1.0;
    const double* v = values.data();
    double* r = reach.data();
    for (size_t k = diagram.nodes.size(); k-- > 0;) {
        const double at = r[k + kFirstDiagramNode];
        if (at == 0.0) continue;
        const DiagramNode& n = diagram.nodes[k];
        birnbaum[n.variable] += at * (v[n.high] - v[n.low]);
        r[n.low] += at * s.fails[static_cast<size_t>(n.variable)];
        r[n.high] += at * s.works[static_cast<size_t>(n.variable)];
    }
}

// Sums added over ranges of levels, read level by level. Every sum keeps
// positive terms only: a difference array would subtract the sum of an arc
// where it ends and take the digits of a far smaller one with it. A segment
// tree over the levels: log2(levels) additions a range, as many a reading.
class LevelSums {
public:
    explicit LevelSums(size_t levels) : levels_(levels), tree_(2 * levels, 0.0) {}

    // x added to every level of [from, to).
    void Add(size_t from, size_t to, double x)
    {
        for (from += levels_, to += levels_; from < to; from /= 2, to /= 2) {
            if (from & 1) tree_[from++] += x;
            if (to & 1) tree_[--to] += x;
        }
    }

    double At(size_t level) const
    {
        double sum = 0.0;
        for (size_t i = level + levels_; i > 0; i /= 2) sum += tree_[i];
        return sum;
    }

private:
    size_t levels_;
    std::vector<double> tree_;
};

// Per variable, what the measures that divide by 1 - R need, each keeping
// its relative digits however small 1 - R is.
struct Conditionals {
    std::vector<double> birnbaum;          // R(t | works) - R(t | failed)
    std::vector<double> failing_if_works;  // 1 - R(t | works), summed from the failing end
};

// The level of a node: its variable, or past the last for the constants.
size_t LevelOf(const DecisionDiagram& diagram, int32_t node)
{
    if (node < kFirstDiagramNode) return diagram.rates.size();
    return static_cast<size_t>(diagram.nodes[static_cast<size_t>(node - kFirstDiagramNode)].variable);
}

// A node's share of the Birnbaum measure, the difference of its children's R
// or of their 1 - R, whichever pair is the smaller: each value is exact to
// its own rounding, so the smaller pair leaves the smaller error.
double ChildDifference(double working_low, double working_high, double failing_low, double failing_high)
{
    if (failing_low < working_high) return failing_low - failing_high;
    return working_high - working_low;
}

// With the value of every node both ways (working: R, failing: 1 - R), one
// pass from the root. A variable's 1 - R(t | works) sums, over the walks
// from the root, the probability of coming to a node of its level times the
// 1 - R of that node's high child, plus each walk on an arc that skips its
// level times the 1 - R of the arc's end: there the function does not depend
// on it. (A variable above the root's level is decided nowhere: its Birnbaum
// measure is 0, and Measures never reads its sum.)
void ConditionalPasses(const DecisionDiagram& diagram, const Survivals& s, const std::vector<double>& working,
                       const std::vector<double>& failing, std::vector<double>& reach, Conditionals& out,
                       const std::atomic<bool>* stop)
{
    const size_t variables = diagram.rates.size();
    out.birnbaum.assign(variables, 0.0);
    out.failing_if_works.assign(variables, 0.0);
    LevelSums skipped(variables);
    const double* u = failing.data();
    reach.assign(working.size(), 0.0);
    reach[static_cast<size_t>(diagram.root)] = 1.0;
    EachNodeDown(diagram.nodes.size(), stop, [&](size_t k) {
        const double at = reach[k + kFirstDiagramNode];
        if (at == 0.0) return;
        const DiagramNode& n = diagram.nodes[k];
        const size_t v = static_cast<size_t>(n.variable);
        out.birnbaum[v] += at * ChildDifference(working[n.low], working[n.high], u[n.low], u[n.high]);
        out.failing_if_works[v] += at * u[n.high];
        const double low = at * s.fails[v], high = at * s.works[v];
        reach[static_cast<size_t>(n.low)] += low;
        reach[static_cast<size_t>(n.high)] += high;
        if (u[n.low] > 0.0) skipped.Add(v + 1, LevelOf(diagram, n.low), low * u[n.low]);
        if (u[n.high] > 0.0) skipped.Add(v + 1, LevelOf(diagram, n.high), high * u[n.high]);
    });
    for (size_t v = 0; v < variables; ++v) out.failing_if_works[v] += skipped.At(v);
}

// One element's measures; b is its Birnbaum measure, p and q_p its survival
// and its complement, r and q the system's R and 1 - R. Exactly,
// 1 - R(t | failed) = q + p b and 1 - R(t | works) = q - q_p b. The first
// only adds; the second is taken so where it cancels a bit at most (an
// element that explains less than half of q), else from its sum, which never
// subtracts: an element alone in a cut set explains nearly all of q, and its
// working leaves a 1 - R many orders smaller.
ImportanceOf<int32_t> Measures(int32_t element, double b, double summed_if_works, double p, double q_p, double r,
                               double q)
{
    ImportanceOf<int32_t> e;
    e.element = element;
    e.birnbaum = b;
    e.reliability_if_works = std::min(1.0, r + q_p * b);
    e.reliability_if_failed = std::max(0.0, r - p * b);
    const double explained = q_p * b;
    const double q_works = explained <= 0.5 * q ? q - explained : summed_if_works;
    const double q_failed = std::min(1.0, q + p * b);
    e.criticality = Ratio(explained, q);
    e.raw = Ratio(q_failed, q);
    e.rrw = Ratio(q, q_works);
    return e;
}

}  // namespace

ImportanceOf<int32_t> ElementMeasures(int32_t element, double b, double summed_if_works, double p, double q_p,
                                      double r, double q)
{
    return Measures(element, b, summed_if_works, p, q_p, r, q);
}

void SurvivalsAt(const DecisionDiagram& diagram, double t, Survivals& out)
{
    const size_t variables = diagram.rates.size();
    out.works.resize(variables);
    out.fails.resize(variables);
    for (size_t v = 0; v < variables; ++v) {
        out.works[v] = std::exp(-diagram.rates[v] * t);
        out.fails[v] = -std::expm1(-diagram.rates[v] * t);
    }
    for (size_t v = 0; v < diagram.compounds.size(); ++v) {
        if (diagram.compounds[v].terms.empty()) continue;
        const SurvivalPair p = CompoundSurvivalAt(diagram.compounds[v], t);
        out.works[v] = p.works;
        out.fails[v] = p.fails;
    }
}

void CheckMissionTime(double t)
{
    if (t >= 0.0 && std::isfinite(t)) return;
    throw Exception(TimeRefusal("The mission time of the importance measures", t));
}

void CheckSurvivals(const DecisionDiagram& diagram, const Survivals& s)
{
    const size_t variables = diagram.rates.size();
    if (s.works.size() != variables || s.fails.size() != variables)
        throw Exception("The diagram was given " + std::to_string(s.works.size()) + " probabilities of working and " +
                        std::to_string(s.fails.size()) + " of failing; it has " + std::to_string(variables) +
                        " variables and needs both for each");
    for (size_t v = 0; v < variables; ++v)
        for (const double p : {s.works[v], s.fails[v]})
            if (!(p >= 0.0 && p <= 1.0))
                throw Exception("Variable " + std::to_string(v) + " of the diagram was given a probability of " +
                                Digits(p) + "; a probability is from 0 to 1");
}

double DiagramReliabilityGiven(const DecisionDiagram& diagram, const Survivals& s, std::vector<double>& values,
                               const std::atomic<bool>* stop)
{
    CheckSurvivals(diagram, s);
    Upward(diagram, s, 0.0, 1.0, values, stop);
    return values[static_cast<size_t>(diagram.root)];
}

double DiagramUnreliabilityGiven(const DecisionDiagram& diagram, const Survivals& s, std::vector<double>& values,
                                 const std::atomic<bool>* stop)
{
    CheckSurvivals(diagram, s);
    Upward(diagram, s, 1.0, 0.0, values, stop);
    return values[static_cast<size_t>(diagram.root)];
}

double DiagramReliability(const DecisionDiagram& diagram, double t, std::vector<double>& values,
                          const std::atomic<bool>* stop)
{
    Survivals s;
    SurvivalsAt(diagram, t, s);
    Upward(diagram, s, 0.0, 1.0, values, stop);
    return values[static_cast<size_t>(diagram.root)];
}

void DiagramReliabilityBlock(const DecisionDiagram& diagram, const double* times, size_t count, DiagramBlockPass& pass,
                             double* reliabilities, const std::atomic<bool>* stop, const std::string& stopped)
{
    if (count > kDiagramTimeBlock)
        throw Exception("A block of " + std::to_string(count) + " times was asked of the diagram; a pass takes at most " +
                        std::to_string(kDiagramTimeBlock));
    if (pass.steps.size() != diagram.nodes.size() || pass.slot_count == 0) BuildSlotSteps(diagram, pass);
    const size_t lanes = pass.lanes >= 8 ? 8 : pass.lanes >= 4 ? 4 : 2;
    for (size_t from = 0; from < count; from += lanes) {
        const size_t n = std::min(lanes, count - from);
        if (lanes == 8) Sweep<8>(diagram, times + from, n, pass, reliabilities + from, stop, stopped);
        else if (lanes == 4) Sweep<4>(diagram, times + from, n, pass, reliabilities + from, stop, stopped);
        else Sweep<2>(diagram, times + from, n, pass, reliabilities + from, stop, stopped);
    }
}

namespace {

double BirnbaumPasses(const DecisionDiagram& diagram, const Survivals& s, DiagramPasses& passes, double* birnbaum)
{
    Upward(diagram, s, 0.0, 1.0, passes.values, nullptr);
    Downward(diagram, s, passes.values, passes.reach, birnbaum);
    return passes.values[static_cast<size_t>(diagram.root)];
}

}  // namespace

double DiagramBirnbaum(const DecisionDiagram& diagram, double t, DiagramPasses& passes, double* birnbaum)
{
    SurvivalsAt(diagram, t, passes.at);
    return BirnbaumPasses(diagram, passes.at, passes, birnbaum);
}

double DiagramBirnbaumGiven(const DecisionDiagram& diagram, const Survivals& s, DiagramPasses& passes,
                            double* birnbaum)
{
    CheckSurvivals(diagram, s);
    return BirnbaumPasses(diagram, s, passes, birnbaum);
}

namespace {

// The time scale of the MTTF's rule; see DiagramMttf.
double MedianScale(const DecisionDiagram& diagram, double least_path_rate, std::vector<double>& values)
{
    double scale = 1.0 / least_path_rate;
    for (int32_t doubling = 0; doubling < 64 && DiagramReliability(diagram, scale, values) > 0.5; ++doubling)
        scale *= 2.0;
    return scale;
}

// The same scale, the doublings a block at a time.
double MedianScaleInBlocks(const DecisionDiagram& diagram, double least_path_rate, DiagramBlockPass& pass,
                           const std::atomic<bool>* stop, const std::string& stopped)
{
    constexpr size_t kDoublings = 64;
    double scale = 1.0 / least_path_rate;
    double times[kDiagramTimeBlock], r[kDiagramTimeBlock];
    for (size_t done = 0; done < kDoublings;) {
        const size_t count = std::min(pass.lanes, kDoublings - done);
        times[0] = scale;
        for (size_t i = 1; i < count; ++i) times[i] = times[i - 1] * 2.0;
        DiagramReliabilityBlock(diagram, times, count, pass, r, stop, stopped);
        for (size_t i = 0; i < count; ++i)
            if (!(r[i] > 0.5)) return times[i];
        scale = times[count - 1] * 2.0;
        done += count;
    }
    return scale;
}

}  // namespace

double DiagramMttf(const DecisionDiagram& diagram, double least_path_rate, const std::string& system,
                   const std::atomic<bool>* stop)
{
    // The least-rate path alone keeps R(t) above e^(-rate t), so the median
    // lifetime is at least ln 2 / rate. Doubling from 1 / rate to the first
    // time R falls to 1/2 costs a few evaluations; measured in that unit the
    // bulk of the integral lies near 1, and the rule needs half the points it
    // needs in units of 1 / rate (on a 6 x 6 grid, 140 against 269).
    const std::string stopped = "The mean time to failure " + system + " was stopped while it was integrated";
    if (diagram.nodes.size() < kBlockedMttfNodes) {
        std::vector<double> values;
        const double scale = MedianScale(diagram, least_path_rate, values);
        return MeanTimeToFailure(
            [&](double t) {
                ThrowIfStopped(stop, stopped);
                return DiagramReliability(diagram, t, values);
            },
            scale, system);
    }
    DiagramBlockPass pass;
    BuildSlotSteps(diagram, pass);
    const double scale = MedianScaleInBlocks(diagram, least_path_rate, pass, stop, stopped);
    return MeanTimeToFailureInBlocks(
        [&](const double* times, size_t count, double* r) {
            DiagramReliabilityBlock(diagram, times, count, pass, r, stop, stopped);
        },
        pass.lanes, scale, system);
}

double DiagramUnreliability(const DecisionDiagram& diagram, double t, std::vector<double>& values,
                            const std::atomic<bool>* stop)
{
    Survivals s;
    SurvivalsAt(diagram, t, s);
    Upward(diagram, s, 1.0, 0.0, values, stop);
    return values[static_cast<size_t>(diagram.root)];
}

namespace {

ImportanceAtTimeOf<int32_t> ImportancePasses(const DecisionDiagram& diagram, const Survivals& s,
                                             const std::atomic<bool>* stop)
{
    std::vector<double> working, failing, reach;
    Upward(diagram, s, 0.0, 1.0, working, stop);
    Upward(diagram, s, 1.0, 0.0, failing, stop);
    Conditionals c;
    ConditionalPasses(diagram, s, working, failing, reach, c, stop);

    ImportanceAtTimeOf<int32_t> result;
    result.time = std::numeric_limits<double>::quiet_NaN();
    result.reliability = working[static_cast<size_t>(diagram.root)];
    result.unreliability = failing[static_cast<size_t>(diagram.root)];
    // An element the diagram never decides has a measure of 0, whatever its survival.
    const double r = result.reliability, q = result.unreliability;
    result.elements.reserve(static_cast<size_t>(diagram.element_count));
    for (int32_t e = 0; e < diagram.element_count; ++e) result.elements.push_back(Measures(e, 0.0, q, 1.0, 0.0, r, q));
    for (size_t v = 0; v < diagram.variable_element.size(); ++v) {
        const int32_t e = diagram.variable_element[v];
        result.elements[static_cast<size_t>(e)] =
            Measures(e, c.birnbaum[v], c.failing_if_works[v], s.works[v], s.fails[v], r, q);
    }
    return result;
}

}  // namespace

ImportanceAtTimeOf<int32_t> DiagramImportanceGiven(const DecisionDiagram& diagram, const Survivals& s,
                                                   const std::atomic<bool>* stop)
{
    CheckSurvivals(diagram, s);
    return ImportancePasses(diagram, s, stop);
}

ImportanceAtTimeOf<int32_t> DiagramImportanceAt(const DecisionDiagram& diagram, double t, const std::atomic<bool>* stop)
{
    CheckMissionTime(t);
    Survivals s;
    SurvivalsAt(diagram, t, s);
    ImportanceAtTimeOf<int32_t> result = ImportancePasses(diagram, s, stop);
    result.time = t;
    return result;
}

}  // namespace velmira
