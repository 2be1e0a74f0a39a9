// What the tests of the rare-event estimators share: one estimator's estimate
// out of a summary, and the check of an estimate against the exact U.
#pragma once

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "graph/unreliability_estimate.h"

namespace velmira {

inline const UnreliabilityEstimate& Of(const RareEventSummary& summary, size_t time, Estimator estimator)
{
    for (const UnreliabilityEstimate& e : summary.all[time])
        if (e.estimator == estimator) return e;
    throw Exception("no such estimator in the run");
}

// Within 4.5 standard errors of the exact U, and its relative error below
// what the case allows: an estimator that loses a stage or a factor, takes a
// critical step one failure early or late, or stops a merge before the last
// terminal joins misses by many errors.
inline void ExpectNear(const UnreliabilityEstimate& e, double exact, double most_relative_error,
                       const std::string& what)
{
    const double se = (e.ci95.high - e.ci95.low) / 2.0 / 1.959963984540054;
    EXPECT_NEAR(e.U, exact, std::max(4.5 * se, 1e-12 * exact)) << what << " " << EstimatorName(e.estimator);
    EXPECT_LE(e.relative_error, most_relative_error) << what << " " << EstimatorName(e.estimator);
}

}  // namespace velmira
