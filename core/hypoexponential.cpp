#include "core/hypoexponential.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <boost/math/special_functions/gamma.hpp>

namespace velmira {

namespace {

// The sums stop once what is left of them is below this share of each.
constexpr double kTailShare = 0x1p-60;

// Poisson probabilities e^-x x^m / m! for m = first, first + 1, ...: each by
// the ratio x / (m + 1) from the one before, so that hundreds of terms cost a
// multiplication each; the first from Boost, to the last digit. Where the
// terms rise from below the doubles' range they are followed in logs, and
// taken up again from Boost once they are back in it. Boost's lgamma, not
// the C library's, which writes the global signgam: stage sums run on every
// core at once.
class PoissonTerms {
public:
    PoissonTerms(double x, int64_t first) : x_(x), m_(first)
    {
        value_ = Exact();
        in_logs_ = value_ < DBL_MIN && x > static_cast<double>(first) + 1.0;
        if (in_logs_) {
            log_x_ = std::log(x);
            log_ = -x + static_cast<double>(first) * log_x_ - boost::math::lgamma(static_cast<double>(first) + 1.0);
            value_ = 0.0;
        }
    }
    double Value() const { return value_; }
    int64_t M() const { return m_; }
    // A bound on the terms after this one, where they fall (m + 2 > x); +inf before.
    double TailBound() const
    {
        const double m2 = static_cast<double>(m_) + 2.0;
        if (m2 <= x_) return INFINITY;
        return value_ * x_ / (static_cast<double>(m_) + 1.0) * m2 / (m2 - x_);
    }
    void Next()
    {
        ++m_;
        if (!in_logs_) {
            value_ *= x_ / static_cast<double>(m_);
            return;
        }
        log_ += log_x_ - std::log(static_cast<double>(m_));
        if (log_ > -700.0) {
            in_logs_ = false;
            value_ = Exact();
        }
    }

private:
    double Exact() const { return boost::math::gamma_p_derivative(static_cast<double>(m_) + 1.0, x_); }
    double x_;
    int64_t m_;
    double log_x_ = 0.0;
    double log_ = 0.0;
    double value_ = 0.0;
    bool in_logs_ = false;
};

constexpr int32_t kColumns = 4;  // Columns below unrolls four

// Columns j .. j + kColumns - 1 of the law of J over every stage: point[c],
// P(J = j + c), and more[c], P(J > j + c). Column j + c needs stage k of
// column j + c - 1 (carry[k]) and stage k - 1 of its own, so the columns go
// through the stages as a wavefront, column c a stage behind column c - 1:
// four chains of dependent products in flight at once instead of one, each
// column's arithmetic the same as alone.
// One stage of one column.
inline void Stage(int32_t k, const double* advance, const double* stay, double* carry, double& point, double& more)
{
    const double g = point + stay[k] * carry[k];
    carry[k] = g;
    point = advance[k] * g;
    more += stay[k] * g;
}

void Columns(int64_t j, int32_t n, const double* advance, const double* stay, double* carry, double* point,
             double* more)
{
    for (int32_t c = 0; c < kColumns; ++c) {
        point[c] = j + c == 0 ? 1.0 : 0.0;  // P(no stage so far waited)
        more[c] = 0.0;
    }
    const auto edge = [&](int32_t step) {
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t k = step - c;
            if (k >= 0 && k < n) Stage(k, advance, stay, carry, point[c], more[c]);
        }
    };
    const int32_t full_from = kColumns - 1, full_to = n;  // the steps where every column has a stage
    int32_t step = 0;
    for (; step < std::min(full_from, full_to); ++step) edge(step);
    if (full_from < full_to) {
        double p0 = point[0], p1 = point[1], p2 = point[2], p3 = point[3];
        double m0 = more[0], m1 = more[1], m2 = more[2], m3 = more[3];
        for (; step < full_to; ++step) {
            Stage(step, advance, stay, carry, p0, m0);
            Stage(step - 1, advance, stay, carry, p1, m1);
            Stage(step - 2, advance, stay, carry, p2, m2);
            Stage(step - 3, advance, stay, carry, p3, m3);
        }
        point[0] = p0, point[1] = p1, point[2] = p2, point[3] = p3;
        more[0] = m0, more[1] = m1, more[2] = m2, more[3] = m3;
    }
    for (; step < n + kColumns - 1; ++step) edge(step);
}

}  // namespace

// Uniformized at the largest rate L, S is the time of the N-th event of a
// Poisson process of rate L, where N = n + J and J, the sum over the stages of
// the steps a stage is left waiting (geometric with success rate_k / L), is
// independent of the process. So with x = L t,
//   P(S <= t) = sum_j Pois(n + j; x) P(J <= j),
//   P(S > t)  = P(Pois(x) < n) + sum_j Pois(n + j; x) P(J > j),
// and the law of J is built column by column in j by recurrences that only
// add and multiply numbers of one sign: no digit is lost to cancellation.
StageTails Hypoexponential::Tails(const double* rates, int32_t n, double t)
{
    steps_ = 0;
    if (n <= 0) return {1.0, 0.0};
    if (t <= 0.0) return {0.0, 1.0};
    const int32_t fastest = static_cast<int32_t>(std::max_element(rates, rates + n) - rates);
    const double top = rates[fastest];
    double second = 0.0;
    for (int32_t k = 0; k < n; ++k)
        if (k != fastest) second = std::max(second, rates[k]);
    if (Apart(top, second, n, t)) return FastStageApart(rates, n, fastest, second, t);
    const double x = top * t;
    advance_.resize(static_cast<size_t>(n));
    stay_.resize(static_cast<size_t>(n));
    carry_.assign(static_cast<size_t>(n), 0.0);
    for (int32_t k = 0; k < n; ++k) {
        advance_[size_t(k)] = rates[k] / top;
        stay_[size_t(k)] = (top - rates[k]) / top;
    }

    double below = 0.0;
    double above = boost::math::gamma_q(static_cast<double>(n), x);
    double at_most = 0.0;  // P(J <= j)
    PoissonTerms poisson(x, n);
    const int64_t last = n + static_cast<int64_t>(8.0 * x + 64.0 * std::sqrt(x) + 4096.0);
    double* carry = carry_.data();
    const double* advance = advance_.data();
    const double* stay = stay_.data();
    for (int64_t j = 0;; j += kColumns) {
        double point[kColumns], more[kColumns];
        Columns(j, n, advance, stay, carry, point, more);
        steps_ += kColumns * int64_t{n};
        for (int32_t c = 0; c < kColumns; ++c) {
            at_most += point[c];
            const double weight = poisson.Value();
            below += weight * at_most;
            above += weight * more[c];
            // What is left of each sum is at most tail, and tail P(J > j).
            const double tail = std::min(poisson.TailBound(), 1.0);
            const bool below_done = tail <= kTailShare * below;
            const bool above_done = tail * more[c] <= kTailShare * above;
            if ((below_done && above_done) || poisson.M() >= last) return {below, above};
            // The smaller sum is the one whose digits matter; the larger is 1 minus it.
            if (above_done && above < 0.5) return {1.0 - above, above};
            if (below_done && below < 0.5) return {below, 1.0 - below};
            poisson.Next();
        }
    }
}

// A stage far faster than every other (a set of parallel links born at the
// sum of their rates, say) would make the uniformized steps as many as its
// rate times t. Taken apart as X ~ Exp(top) beside the rest S', uniformized
// at the next rate L: S' is the N'-th event of that process, and with
// z = (top - L) t,
//   P(S > t) = P(S' > t) + E[e^(-top (t - S')); S' <= t]
//            = P(S' > t) + sum_m P(N' = m) Pois(m; L t) (m / z) B_m,
// B_m = z times the integral over [0, 1] of (1 - w)^(m - 1) e^(-z w): B_1 =
// 1 - e^(-z) and B_(m+1) = 1 - (m / z) B_m, by parts. P(S <= t) is P(S' <= t)
// less the same sum, whose term at m is at most m / z of P(S' <= t)'s: where
// z is far beyond every m that counts, neither sum loses a digit.
bool Hypoexponential::Apart(double top, double second, int32_t n, double t)
{
    const double x = second * t, c = (top - second) * t;
    const double most = static_cast<double>(n) + x + 8.0 * std::sqrt(x) + 64.0;  // the last column that counts
    return top >= kApartRatio * second && c >= kApartRatio * most;
}

StageTails Hypoexponential::FastStageApart(const double* rates, int32_t n, int32_t fastest, double second,
                                           double t)
{
    const double c = (rates[fastest] - second) * t;
    if (n == 1) return {-std::expm1(-c), std::exp(-c)};
    const int32_t m = n - 1;
    const double x = second * t;
    advance_.resize(static_cast<size_t>(m));
    stay_.resize(static_cast<size_t>(m));
    carry_.assign(static_cast<size_t>(m), 0.0);
    for (int32_t k = 0, at = 0; k < n; ++k) {
        if (k == fastest) continue;
        advance_[size_t(at)] = rates[k] / second;
        stay_[size_t(at)] = (second - rates[k]) / second;
        ++at;
    }
    double below = 0.0;
    double above = boost::math::gamma_q(static_cast<double>(m), x);
    double at_most = 0.0;  // P(J <= j)
    double apart = 0.0;    // the sum taken apart
    double b = -std::expm1(-c);  // B at the column's count of events
    for (int32_t k = 1; k < m; ++k) b = 1.0 - static_cast<double>(k) / c * b;
    PoissonTerms poisson(x, m);
    const int64_t last = m + static_cast<int64_t>(8.0 * x + 64.0 * std::sqrt(x) + 4096.0);
    for (int64_t j = 0;; j += kColumns) {
        double point[kColumns], more[kColumns];
        Columns(j, m, advance_.data(), stay_.data(), carry_.data(), point, more);
        steps_ += kColumns * int64_t{m};
        for (int32_t col = 0; col < kColumns; ++col) {
            at_most += point[col];
            const double weight = poisson.Value();
            below += weight * at_most;
            above += weight * more[col];
            const double share = static_cast<double>(poisson.M()) / c;  // m / z
            apart += weight * point[col] * share * b;
            const double tail = std::min(poisson.TailBound(), 1.0);
            const bool below_done = tail <= kTailShare * below;
            const bool above_done = tail * more[col] <= kTailShare * above;
            const bool apart_done = tail * std::min(1.0, 2.0 * share) <= kTailShare * (above + apart);
            if ((below_done && above_done && apart_done) || poisson.M() >= last)
                return {below - apart, above + apart};
            if (above_done && apart_done && above + apart < 0.5) return {1.0 - (above + apart), above + apart};
            if (below_done && apart_done && below - apart < 0.5) return {below - apart, 1.0 - (below - apart)};
            b = 1.0 - share * b;
            poisson.Next();
        }
    }
}

}  // namespace velmira
