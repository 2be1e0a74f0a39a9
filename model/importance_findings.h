// What the importance analysis of a run finds, in one piece for the reports:
// every element's measures at a mission time, its effect on the MTTF, and the
// minimal cut sets up to an order, all of the system the exact engine compiles.
#pragma once

#include <cstdint>
#include <vector>

#include "model/cut_sets.h"
#include "model/exact_reliability.h"
#include "model/importance.h"

namespace velmira {

// The order of the cut sets asked for when none is given.
constexpr int32_t kDefaultCutOrder = 3;

struct ImportanceFindings {
    std::vector<Element> elements;       // the run's element list; the indices below point into it
    double mttf = 0.0;                   // the system's exact MTTF
    ImportanceAtTime at;                 // at.elements[i] is elements[i]
    std::vector<MttfSensitivity> mttf_effects;  // [i] is elements[i]
    CutSets cut_sets;                    // at the same time
};

// Throws as ImportanceAt and MinimalCutSets do.
ImportanceFindings FindImportance(const ExactReliability& exact, double t, int32_t cut_order = kDefaultCutOrder);

}  // namespace velmira
