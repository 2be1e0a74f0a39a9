// How far the trials' own numbers may be trusted: the 95 % interval of a mean,
// the survival curve of a set of times and Wilson's interval of a share. Plain
// functions on arrays the caller owns; they allocate nothing.
#pragma once

#include <cstdint>

namespace velmira {

struct Interval {
    double low;
    double high;
};

// The 95 % confidence interval of the mean: mean -+ 1.96 s / sqrt(n), s the
// sample standard deviation of the n times. False, and no interval, for n < 2.
bool ConfidenceInterval95(const double* times, int64_t n, double mean, Interval& interval);

// survival[i] = the fraction of the n times above x[i]. Sorts a copy of the
// times into scratch (room for n doubles); allocates nothing.
void SurvivalCurve(const double* times, int64_t n, double* scratch, const double* x, int32_t count, double* survival);

// The same from times already sorted in ascending order.
void SurvivalOfSorted(const double* sorted, int64_t n, const double* x, int32_t count, double* survival);

// The 95 % interval (Wilson's score interval) of a share of successes among n
// trials; [0, 1] for n = 0.
Interval ProportionInterval95(int64_t successes, int64_t n);

}  // namespace velmira
