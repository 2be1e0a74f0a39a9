// The reduced ordered binary decision diagram both exact engines emit (the
// ten-node path table's and any network's frontier), and what is read from it
// once built: R(t) (one time a pass, or a block of times a sweep), 1 - R(t)
// summed on its own from the failing end, and the importance measures, whose
// ratios over 1 - R keep their relative digits however near 1 R is. A built
// diagram is read only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/compound_survival.h"
#include "core/large_page_allocator.h"

namespace velmira {

// A node is named 0 (the system has failed), 1 (it works) or
// kFirstDiagramNode + k for nodes[k]; children come before their parents.
struct DiagramNode {
    int32_t variable;  // index into DecisionDiagram::rates and variable_element
    int32_t low;       // the node below when the variable's element has failed
    int32_t high;      // ... and when it works
};
constexpr int32_t kFailedDiagramNode = 0;
constexpr int32_t kWorkingDiagramNode = 1;
constexpr int32_t kFirstDiagramNode = 2;

struct DecisionDiagram {
    std::vector<DiagramNode> nodes;
    int32_t root = kFailedDiagramNode;
    std::vector<double> rates;              // failure rate per variable, in the diagram's order
    std::vector<int32_t> variable_element;  // per variable, its element's index in the engine's element list
    int32_t element_count = 0;              // elements of that list; one no variable stands for has measures of 0
    // Empty, or per variable: the survival of a variable that stands for a
    // compound of parts (a link of a reduced network); one with no terms,
    // and every variable when empty, survives e^(-rate t).
    std::vector<CompoundSurvival> compounds;
};

// Each variable's survival p = e^(-rate t) and its complement, computed as
// -expm1 so that it keeps its digits for small rate t; a compound's from its terms.
struct Survivals {
    std::vector<double> works, fails;
};
void SurvivalsAt(const DecisionDiagram& diagram, double t, Survivals& out);

// Throws Exception unless t is a finite time of 0 or more.
void CheckMissionTime(double t);

// The evaluations below at time t take SurvivalsAt(t); their ...Given twins
// take the caller's probabilities instead (an element's availability, say):
// works[v] that variable v is up, fails[v] that it is down, given apart so
// that a small one keeps its digits. The same passes, so at SurvivalsAt(t)
// they give the same doubles. Each throws Exception unless s holds
// rates.size() of each, every one from 0 to 1 (CheckSurvivals).
//
// Each pass below that takes a stop looks at it before every run of some
// hundred thousand nodes (a millisecond or two, whatever the diagram's
// size) and, once it is set, ends with DiagramStopped; the values it gives
// when not stopped are the same doubles as without one.
void CheckSurvivals(const DecisionDiagram& diagram, const Survivals& s);
double DiagramReliabilityGiven(const DecisionDiagram& diagram, const Survivals& s, std::vector<double>& values,
                               const std::atomic<bool>* stop = nullptr);
double DiagramUnreliabilityGiven(const DecisionDiagram& diagram, const Survivals& s, std::vector<double>& values,
                                 const std::atomic<bool>* stop = nullptr);

// R(t) in one pass, children first, every node's value in values (resized to
// nodes.size() + 2): a caller evaluating many times keeps one, so that its
// pages are not mapped anew each time.
double DiagramReliability(const DecisionDiagram& diagram, double t, std::vector<double>& values,
                          const std::atomic<bool>* stop = nullptr);

// The most times one block pass is asked for at once.
constexpr size_t kDiagramTimeBlock = 8;

// A node of the diagram as a block pass reads it: its children's values and
// its own are held in slots, a slot free again once the node's last parent
// has read it, so that the values in use stay few enough for the cache.
struct DiagramSlotStep {
    int32_t variable;
    int32_t low, high;  // the children's slots (0 and 1 hold the constants)
    int32_t out;        // the node's own
};

// What a block pass keeps, for one diagram: its steps, built at the first
// block, per variable its survivals at each time of the block, per slot its
// values. A caller evaluating many blocks of one diagram keeps one.
struct DiagramBlockPass {
    std::vector<DiagramSlotStep, LargePageAllocator<DiagramSlotStep>> steps;
    int32_t slot_count = 0, root_slot = 0;
    size_t lanes = 0;  // the times a sweep takes, 8, 4 or 2: fewer where the slots are many
    std::vector<double> works, fails;
    std::vector<double, LargePageAllocator<double>> values;
};

// R(t) at times[0..count), count at most kDiagramTimeBlock, into
// reliabilities: each the same double DiagramReliability gives at its time
// (the same operations in the same order, time by time). One sweep over the
// steps serves pass.lanes times, their values side by side in each slot, the
// survivals of every variable computed once a time; the slots are reused as
// soon as they are read for the last time (DiagramSlotStep), so that the
// values in use take a few MB where one a node would take hundreds. stop,
// when given and set, ends the pass within about a million nodes with
// DiagramStopped(stopped).
void DiagramReliabilityBlock(const DecisionDiagram& diagram, const double* times, size_t count, DiagramBlockPass& pass,
                             double* reliabilities, const std::atomic<bool>* stop = nullptr,
                             const std::string& stopped = std::string());

// U(t) = 1 - R(t) the same way, summed from the failing end rather than
// taken from R: every term is a product of probabilities, so U keeps its
// relative digits down to the smallest double (1E-300 or a subnormal 1E-310
// included), where 1 - R(t) is 0 below about 1E-16.
double DiagramUnreliability(const DecisionDiagram& diagram, double t, std::vector<double>& values,
                            const std::atomic<bool>* stop = nullptr);

// What the two passes of the Birnbaum measure keep, so that a caller looping
// over t allocates once.
struct DiagramPasses {
    Survivals at;
    std::vector<double> values, reach;
};

// The Birnbaum measure of every variable at t into birnbaum (rates.size()
// values); returns R(t). passes.at holds the survivals after. From R alone,
// it is exact to about 1E-16 absolute, what the integrals of the MTTF's
// effects need; DiagramImportanceAt's keeps its relative digits where R is
// near 1. t is not checked: a quadrature's points are finite and 0 or more, a
// caller's are checked with CheckMissionTime.
double DiagramBirnbaum(const DecisionDiagram& diagram, double t, DiagramPasses& passes, double* birnbaum);
// The same at s; passes.at is left as it was.
double DiagramBirnbaumGiven(const DecisionDiagram& diagram, const Survivals& s, DiagramPasses& passes,
                            double* birnbaum);

// Below this many nodes a pass over the diagram stays in the outer cache,
// and DiagramMttf reads it a time per pass: the 8 x 8 grid's 560 004 nodes
// take 0.12 s so, 0.14 s in blocks; the 9 x 9 grid's 2.8 M take 0.9 s so,
// 0.4 s in blocks.
constexpr size_t kBlockedMttfNodes = size_t(1) << 20;

// The integral of R over [0, inf) by the checked quadrature of
// MeanTimeToFailure (system names the system in its messages), on the time
// scale of the median lifetime, found by doubling from 1 / least_path_rate,
// the total rate of the path whose elements fail least. Throws
// ExactLimitError when it cannot be given within kMttfTolerance, and
// DiagramStopped once stop (when given) is set. A large diagram is read a
// block of the rule's points per pass (DiagramReliabilityBlock), a small one
// a point per pass; the value is the same double either way.
double DiagramMttf(const DecisionDiagram& diagram, double least_path_rate, const std::string& system,
                   const std::atomic<bool>* stop = nullptr);

// One element at one mission time t; p = e^(-rate t) is its survival.
// A ratio whose denominator is 0 (R(t) = 1 to the last bit, as at t = 0) is
// +infinity over a positive numerator and NaN over 0; neither is finite.
template <typename Element>
struct ImportanceOf {
    Element element;
    double birnbaum;               // R(t | works) - R(t | failed) = dR / dp
    double criticality;            // birnbaum (1 - p) / (1 - R(t))
    double raw;                    // (1 - R(t | failed)) / (1 - R(t))
    double rrw;                    // (1 - R(t)) / (1 - R(t | works))
    double reliability_if_works;   // R(t | works)
    double reliability_if_failed;  // R(t | failed)
};

template <typename Element>
struct ImportanceAtTimeOf {
    double time;
    double reliability;    // R(t)
    double unreliability;  // 1 - R(t), summed on its own so it keeps its digits when R(t) is near 1
    std::vector<ImportanceOf<Element>> elements;  // in the order of the engine's element list
};

// One element's measures from its Birnbaum measure b, its 1 - R(t | works)
// summed from the failing end, its survival p and complement q_p, and the
// system's R and 1 - R, by the closed forms DiagramImportanceAt uses: for an
// element a variable stands for only in part (graph/reduced_importance.h).
ImportanceOf<int32_t> ElementMeasures(int32_t element, double b, double summed_if_works, double p, double q_p,
                                      double r, double q);

// All measures at t >= 0, the elements named by their index in the engine's
// list (element_count of them). RAW and RRW keep their relative digits
// however small 1 - R(t) is: 1 - R(t | failed) is 1 - R + p birnbaum, a sum,
// and 1 - R(t | works) is summed on its own from the failing end wherever
// 1 - R - (1 - p) birnbaum would cancel. The Birnbaum measure takes, node by
// node, the difference of whichever of R and 1 - R is the smaller: it and the
// criticality are exact to about 1E-16 of 1 - R(t | failed), relatively but
// for an element whose effect is far below that. Two passes up, one down:
// linear in the diagram's nodes, times log2 of its variables for the arcs
// that skip a level. Throws Exception for a t negative or not finite.
ImportanceAtTimeOf<int32_t> DiagramImportanceAt(const DecisionDiagram& diagram, double t,
                                                const std::atomic<bool>* stop = nullptr);
// The same measures at s, p being s.works of the element's variable; the
// result's time is NaN, since s stands for no time of the diagram's own.
ImportanceAtTimeOf<int32_t> DiagramImportanceGiven(const DecisionDiagram& diagram, const Survivals& s,
                                                   const std::atomic<bool>* stop = nullptr);

}  // namespace velmira
