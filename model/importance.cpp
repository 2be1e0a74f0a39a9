/*
 * Adapts the exact engine to the diagram-level importance routines by feeding them its diagram,
 * its MTTF, and per-element names.
 */
#include "model/importance.h"

#include <string>

namespace velmira {

ImportanceAtTime ImportanceAt(const ExactReliability& exact, double t)
{
    return DiagramImportanceAt(exact.Diagram(), t);
}

std::vector<MttfSensitivity> MttfSensitivities(const ExactReliability& exact)
{
    MttfEffectsSystem system;
    // Both lambdas capture exact by reference, so system stays valid only for the length of this
    // call.
    system.least_path_rate = [&exact](const std::vector<double>& rates) { return exact.SlowestPathRate(rates.data()); };
    system.name = [&exact](int32_t element) { return ElementName(exact.Elements()[size_t(element)]); };
    return DiagramMttfEffects(exact.Diagram(), exact.Mttf(), system);
}

}  // namespace velmira
