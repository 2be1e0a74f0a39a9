// The distribution of a sum S of independent exponential stages (rates
// rates[0 .. n)): P(S <= t) and P(S > t), each with its full relative
// precision however small, for equal, nearly equal and hundreds of rates.
// Scratch is kept between calls, so a caller evaluating many sums allocates
// only when a sum needs more room than any before it.
#pragma once

#include <cstdint>
#include <vector>

namespace velmira {

struct StageTails {
    double below;  // P(S <= t)
    double above;  // P(S > t)
};

class Hypoexponential {
public:
    // rates must be finite and above 0 (not checked: a caller builds them from
    // rates it has checked); t must be finite and 0 or more. n = 0 is the sum
    // of no stages, 0 at every t. The cost is about n (L t + 8 sqrt(L t) + 20)
    // steps, L the largest rate, or where one stage is far faster than every
    // other, the next largest rate.
    StageTails Tails(const double* rates, int32_t n, double t);
    // The steps the last Tails took (stages times columns): its work.
    int64_t Steps() const { return steps_; }

private:
    // A stage this many times faster than every other, and than the columns
    // that count in theirs, is taken apart from them.
    static constexpr double kApartRatio = 64.0;
    static bool Apart(double top, double second, int32_t n, double t);
    StageTails FastStageApart(const double* rates, int32_t n, int32_t fastest, double second, double t);

    std::vector<double> advance_;  // per stage, its rate over the largest
    std::vector<double> stay_;     // ... and 1 minus that
    std::vector<double> carry_;    // per stage, the geometric sum of the column before
    int64_t steps_ = 0;
};

}  // namespace velmira
