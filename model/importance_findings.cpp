#include "model/importance_findings.h"

namespace velmira {

ImportanceFindings FindImportance(const ExactReliability& exact, double t, int32_t cut_order)
{
    ImportanceFindings f;
    f.elements = exact.Elements();
    f.mttf = exact.Mttf();
    f.cut_sets = MinimalCutSets(exact, cut_order, t);  // first: it refuses a bad order before the integrals
    f.at = ImportanceAt(exact, t);
    f.mttf_effects = MttfSensitivities(exact);
    return f;
}

}  // namespace velmira
