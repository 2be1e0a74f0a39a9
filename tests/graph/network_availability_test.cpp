/*
 * These tests check AvailabilityOf against independent references: steady and point availability,
 * failure frequency, mean up and down times, and each element's importance and frequency share,
 * all read from a FrontierDiagram. The references are closed forms for series, parallel and
 * single-link networks, and a brute-force model of the bridge. In that model, States lists every
 * element that can fail and precomputes whether start and end are joined in each of the 2^n
 * up/down states. SteadyStateOfTheChain, ChainAt or ProductForm then supplies the state
 * probabilities, and FromProbabilities sums them into A, U and ω. The last tests cover elements
 * that are never repaired and the exact wording of each refusal.
 */
#include "graph/network_availability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/exception.h"
#include "graph/frontier_diagram.h"

using namespace velmira;

namespace {

// Per node: lambda is the failure rate and mu the repair rate; {0, 0} gives a node that never
// fails, which States leaves out.
struct NodeRates {
    double lambda, mu;
};
struct LinkRates {
    int32_t from, to;
    double lambda, mu;
};

// Node ids are "n0", "n1" and so on, which the refusal messages at the end quote back.
GeneralNetwork Network(const std::vector<NodeRates>& nodes, const std::vector<LinkRates>& links)
{
    GeneralNetwork n;
    for (size_t v = 0; v < nodes.size(); ++v) {
        GeneralNode node;
        node.id = "n" + std::to_string(v);
        node.rate = nodes[v].lambda;
        node.repair_rate = nodes[v].mu;
        n.nodes.push_back(node);
    }
    for (const LinkRates& l : links) {
        GeneralLink link;
        link.from = l.from;
        link.to = l.to;
        link.rate = l.lambda;
        link.repair_rate = l.mu;
        n.links.push_back(link);
    }
    return n;
}

// s = 0, a = 1, b = 2, t = 3; the links s-a, s-b, a-b, a-t, b-t.
GeneralNetwork Bridge(const std::vector<NodeRates>& nodes, const std::vector<std::pair<double, double>>& links)
{
    const int32_t ends[5][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}};
    std::vector<LinkRates> l;
    // links must hold five (λ, μ) pairs, one per entry of ends, in that order.
    for (size_t i = 0; i < 5; ++i) l.push_back({ends[i][0], ends[i][1], links[i].first, links[i].second});
    return Network(nodes, l);
}

// The rates of the bridge of docs/exact-diagram.md, per hour: every node and
// link repairable, each repaired within 2 to 50 hours on average.
GeneralNetwork DocumentedBridge()
{
    // Every node and link here has a positive failure rate, so the bridge has nine failing
    // elements and 512 states.
    return Bridge({{2e-4, 0.5}, {5e-4, 0.1}, {4e-4, 0.2}, {1e-4, 0.25}},
                  {{1e-3, 0.05}, {2e-3, 0.04}, {1.5e-3, 0.1}, {2.5e-3, 0.02}, {1.2e-3, 0.08}});
}

// An independent reference over the 2^n states of the elements that fail
// (nodes then links, as FrontierDiagram::Elements() lists them): bit k of a
// state set when element k is down.
class States {
public:
    // Only elements with a positive failure rate become bits of the state. The shift below needs
    // fewer than 32 of them, and the connectivity of every state is computed once, here.
    States(const GeneralNetwork& network, int32_t start, int32_t end) : network_(network), start_(start), end_(end)
    {
        for (size_t v = 0; v < network.nodes.size(); ++v)
            if (network.nodes[v].rate > 0.0) elements_.push_back({true, v, network.nodes[v].rate, network.nodes[v].repair_rate});
        for (size_t i = 0; i < network.links.size(); ++i)
            if (network.links[i].rate > 0.0) elements_.push_back({false, i, network.links[i].rate, network.links[i].repair_rate});
        const uint32_t count = uint32_t(1) << elements_.size();
        up_.resize(count);
        for (uint32_t s = 0; s < count; ++s) up_[s] = Connected(s);
    }

    size_t Elements() const { return elements_.size(); }
    uint32_t Count() const { return static_cast<uint32_t>(up_.size()); }
    bool Up(uint32_t s) const { return up_[s]; }
    long double Lambda(size_t k) const { return elements_[k].lambda; }
    long double Mu(size_t k) const { return elements_[k].mu; }

    // The rate at which state s goes down: its up elements whose failure disconnects.
    long double DownRate(uint32_t s) const
    {
        long double rate = 0.0L;
        // For each element k still up in s, s with bit k set is the state right after k fails; λ_k
        // counts only if that state is down.
        for (size_t k = 0; k < elements_.size(); ++k)
            if (!(s >> k & 1) && !up_[s | uint32_t(1) << k]) rate += elements_[k].lambda;
        return rate;
    }

    // The generator's rows: s -> s with element k flipped.
    long double FlipRate(uint32_t s, size_t k) const { return (s >> k & 1) ? elements_[k].mu : elements_[k].lambda; }

private:
    // index points into nodes or links depending on node.
    struct Element {
        bool node;
        size_t index;
        double lambda, mu;
    };

    // A spread from start that repeats until nothing new is reached. Each link works both ways and
    // is skipped if it or either end is down; a down start or end fails at once.
    bool Connected(uint32_t s) const
    {
        std::vector<bool> node_down(network_.nodes.size(), false), link_down(network_.links.size(), false);
        for (size_t k = 0; k < elements_.size(); ++k)
            if (s >> k & 1) (elements_[k].node ? node_down : link_down)[elements_[k].index] = true;
        if (node_down[size_t(start_)] || node_down[size_t(end_)]) return false;
        std::vector<bool> reached(network_.nodes.size(), false);
        reached[size_t(start_)] = true;
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < network_.links.size(); ++i) {
                const GeneralLink& l = network_.links[i];
                if (link_down[i] || node_down[size_t(l.from)] || node_down[size_t(l.to)]) continue;
                // Exactly one end reached means the link carries the reach across; two reached
                // ends or two unreached ends change nothing.
                if (reached[size_t(l.from)] != reached[size_t(l.to)]) {
                    reached[size_t(l.from)] = reached[size_t(l.to)] = true;
                    grew = true;
                }
            }
        }
        return reached[size_t(end_)];
    }

    const GeneralNetwork& network_;
    int32_t start_, end_;
    std::vector<Element> elements_;
    std::vector<bool> up_;
};

struct Reference {
    long double availability = 0.0L, unavailability = 0.0L, frequency = 0.0L;
};

// A sums the up states and U the down ones. ω adds π_s times the rate of falling from up state s
// into a down state, which is DownRate.
Reference FromProbabilities(const States& states, const std::vector<long double>& pi)
{
    Reference r;
    for (uint32_t s = 0; s < states.Count(); ++s) {
        if (!states.Up(s)) {
            r.unavailability += pi[s];
            continue;
        }
        r.availability += pi[s];
        r.frequency += pi[s] * states.DownRate(s);
    }
    return r;
}

// The steady state of the continuous-time Markov chain of all the elements:
// πQ = 0 with Σπ = 1 in place of the last balance, by Gaussian elimination
// with partial pivoting.
std::vector<long double> SteadyStateOfTheChain(const States& states)
{
    const size_t n = states.Count();
    // m[to][s] holds Q(s, to), the transpose, so row j is state j's balance Σ_s π_s Q(s, j) = 0;
    // column n is the right-hand side, which stays 0.
    std::vector<std::vector<long double>> m(n, std::vector<long double>(n + 1, 0.0L));  // Q transposed | rhs
    for (uint32_t s = 0; s < n; ++s)
        for (size_t k = 0; k < states.Elements(); ++k) {
            const uint32_t to = s ^ uint32_t(1) << k;
            const long double q = states.FlipRate(s, k);
            m[to][s] += q;
            m[s][s] -= q;
        }
    // The balance equations are dependent (each column of Q sums to zero), so the last one is
    // replaced by Σπ = 1, with its right-hand side set to 1 too.
    for (size_t j = 0; j <= n; ++j) m[n - 1][j] = 1.0L;
    // Forward elimination with the largest pivot of each column moved to the diagonal.
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        std::swap(m[col], m[pivot]);
        for (size_t r = col + 1; r < n; ++r) {
            const long double f = m[r][col] / m[col][col];
            // Each state has only one neighbour per element, so most factors are zero and are
            // skipped.
            if (f == 0.0L) continue;
            for (size_t j = col; j <= n; ++j) m[r][j] -= f * m[col][j];
        }
    }
    std::vector<long double> pi(n);
    // Back substitution from the last row; r-- > 0 stops the unsigned count at 0.
    for (size_t r = n; r-- > 0;) {
        long double x = m[r][n];
        for (size_t j = r + 1; j < n; ++j) x -= m[r][j] * pi[j];
        pi[r] = x / m[r][r];
    }
    return pi;
}

// dπ/dt = πQ from every element up at 0, by the classical Runge-Kutta rule
// in steps of h.
std::vector<long double> ChainAt(const States& states, double t, double h)
{
    const size_t n = states.Count();
    std::vector<long double> pi(n, 0.0L), k1(n), k2(n), k3(n), k4(n), x(n);
    // State 0, no bit set, is every element up.
    pi[0] = 1.0L;
    // The flow from each state to each neighbour is added at the neighbour and taken from the
    // state itself, which gives p Q.
    const auto derivative = [&](const std::vector<long double>& p, std::vector<long double>& out) {
        std::fill(out.begin(), out.end(), 0.0L);
        for (uint32_t s = 0; s < n; ++s)
            for (size_t k = 0; k < states.Elements(); ++k) {
                const long double flow = p[s] * states.FlipRate(s, k);
                out[s ^ uint32_t(1) << k] += flow;
                out[s] -= flow;
            }
    };
    // step = t / ceil(t / h) never exceeds h and ends exactly on t: t = 4 with h = 0.01 takes 400
    // steps, and t = 0 takes none, leaving π at state 0.
    const long double steps = std::ceil(t / h), step = t / steps;
    for (long double done = 0; done < steps; ++done) {
        derivative(pi, k1);
        for (size_t s = 0; s < n; ++s) x[s] = pi[s] + step / 2 * k1[s];
        derivative(x, k2);
        for (size_t s = 0; s < n; ++s) x[s] = pi[s] + step / 2 * k2[s];
        derivative(x, k3);
        for (size_t s = 0; s < n; ++s) x[s] = pi[s] + step * k3[s];
        derivative(x, k4);
        // The classical weights 1, 2, 2, 1 over 6.
        for (size_t s = 0; s < n; ++s) pi[s] += step / 6 * (k1[s] + 2 * k2[s] + 2 * k3[s] + k4[s]);
    }
    return pi;
}

// The elements being independent, the steady state as a product: each
// state's probability from the U_i = λ/(λ+μ) and A_i = μ/(λ+μ), every term
// positive, in long double.
std::vector<long double> ProductForm(const States& states)
{
    // Each state's probability is the product over elements of U_k where its bit is set and A_k
    // where it is clear.
    std::vector<long double> pi(states.Count(), 1.0L);
    for (uint32_t s = 0; s < states.Count(); ++s)
        for (size_t k = 0; k < states.Elements(); ++k) {
            const long double sum = states.Lambda(k) + states.Mu(k);
            pi[s] *= (s >> k & 1) ? states.Lambda(k) / sum : states.Mu(k) / sum;
        }
    return pi;
}

// Element k's Birnbaum measure in the steady state: P(up | k up) - P(up | k down).
long double Birnbaum(const States& states, const std::vector<long double>& pi, size_t k)
{
    // The elements being independent, dividing π_s by A_k or U_k conditions on k being up or down.
    const long double a = states.Mu(k) / (states.Lambda(k) + states.Mu(k)), u = 1.0L - a;
    long double up_if_works = 0.0L, up_if_failed = 0.0L;
    for (uint32_t s = 0; s < states.Count(); ++s) {
        if (!states.Up(s)) continue;
        if (s >> k & 1) up_if_failed += pi[s] / u;
        else up_if_works += pi[s] / a;
    }
    return up_if_works - up_if_failed;
}

void ExpectRelative(double actual, long double expected, double relative, const std::string& what)
{
    // Relative to the expected value, so an expected 0 demands an exact 0.
    EXPECT_LE(std::fabs((long double)actual - expected), relative * std::fabs(expected))
        << what << ": " << actual << " against " << double(expected);
}

// Series and parallel pairs against their closed forms. In series every
// element is critical whenever the others are up: I_B,i = Π_{j≠i} A_j, so
// ω = A Σλ_i and MUT = 1 / Σλ_i. For a parallel pair R = 1 - U1 U2, I_B,1 =
// U2, and ω = λ1 A1 U2 + λ2 A2 U1 = (μ1 + μ2) U1 U2 (λ_i A_i = μ_i U_i), so
// MDT = 1 / (μ1 + μ2).
TEST(NetworkAvailability, SeriesAndParallelMatchTheirClosedForms)
{
    const double l1 = 2e-3, m1 = 0.05, l2 = 7e-4, m2 = 0.2;
    const long double a1 = m1 / (long double)(l1 + m1), u1 = l1 / (long double)(l1 + m1);
    const long double a2 = m2 / (long double)(l2 + m2), u2 = l2 / (long double)(l2 + m2);
    // Nodes {0, 0} never fail, so only the two links count. The series U is u1 + u2 - u1·u2, which
    // is 1 - a1·a2. The shares are λ_i/Σλ for the series and μ_i/Σμ for the parallel pair, which
    // is I_B,i λ_i A_i / ω with the closed forms above.
    const struct {
        const char* name;
        GeneralNetwork network;
        int32_t end;
        long double availability, unavailability, frequency;
        long double importance[2], share[2];  // the first link's, the second's
    } cases[] = {
        {"series", Network({{0, 0}, {0, 0}, {0, 0}}, {{0, 1, l1, m1}, {1, 2, l2, m2}}), 2, a1 * a2,
         u1 + u2 - u1 * u2, a1 * a2 * (l1 + l2), {a2, a1}, {l1 / (long double)(l1 + l2), l2 / (long double)(l1 + l2)}},
        {"parallel", Network({{0, 0}, {0, 0}}, {{0, 1, l1, m1}, {0, 1, l2, m2}}), 1, 1.0L - u1 * u2, u1 * u2,
         (m1 + m2) * u1 * u2, {u2, u1}, {m1 / (long double)(m1 + m2), m2 / (long double)(m1 + m2)}},
    };
    for (const auto& c : cases) {
        const FrontierDiagram diagram(c.network, 0, c.end);
        const NetworkAvailability got = AvailabilityOf(c.network, diagram);
        ExpectRelative(got.availability, c.availability, 1e-15, std::string(c.name) + " A");
        ExpectRelative(got.unavailability, c.unavailability, 1e-14, std::string(c.name) + " U");
        ExpectRelative(got.frequency, c.frequency, 1e-14, std::string(c.name) + " frequency");
        ExpectRelative(got.mean_up_time, c.availability / c.frequency, 1e-14, std::string(c.name) + " MUT");
        ExpectRelative(got.mean_down_time, c.unavailability / c.frequency, 1e-14, std::string(c.name) + " MDT");
        // The rates are per hour, so a year is 8760 hours.
        ExpectRelative(got.downtime_per_year, c.unavailability * 8760, 1e-14, std::string(c.name) + " a year");
        EXPECT_FALSE(got.down_for_good) << c.name;
        ASSERT_EQ(got.elements.size(), 2u) << c.name;
        for (size_t i = 0; i < 2; ++i) {
            const ElementAvailability& e = got.elements[i];
            const std::string what = std::string(c.name) + " link " + std::to_string(i);
            // Both nodes never fail, so the two elements are the links, in order.
            EXPECT_TRUE(e.element == (GeneralElement{ElementKind::Link, int32_t(i)})) << what;
            ExpectRelative(e.availability, i == 0 ? a1 : a2, 1e-15, what + " A_i");
            ExpectRelative(e.unavailability, i == 0 ? u1 : u2, 1e-15, what + " U_i");
            ExpectRelative(e.importance, c.importance[i], 1e-14, what + " importance");
            ExpectRelative(e.frequency_share, c.share[i], 1e-14, what + " share");
        }
    }
    ExpectRelative(AvailabilityOf(cases[0].network, FrontierDiagram(cases[0].network, 0, 2)).mean_up_time,
                   1.0L / (l1 + l2), 1e-14, "series MUT = 1 / Σλ");
    ExpectRelative(AvailabilityOf(cases[1].network, FrontierDiagram(cases[1].network, 0, 1)).mean_down_time,
                   1.0L / (m1 + m2), 1e-14, "parallel MDT = 1 / Σμ");
}

// One link: A(t) = μ/(λ+μ) + λ/(λ+μ) e^(-(λ+μ)t), from 1 at 0 to the steady
// state, U(t) keeping its digits where it is near λ t, ω(t) = λ A(t).
TEST(NetworkAvailability, OneElementFollowsItsPointAvailability)
{
    const double lambda = 2e-3, mu = 0.05;
    const GeneralNetwork network = Network({{0, 0}, {0, 0}}, {{0, 1, lambda, mu}});
    // 0 and 1e-9 test the start, where U is near λt; 2000 hours is long after the transient, since
    // (λ+μ)·2000 = 104.
    const std::vector<double> times = {0.0, 1e-9, 0.5, 10.0, 100.0, 2000.0};
    const NetworkAvailability got = AvailabilityOf(network, FrontierDiagram(network, 0, 1), times);
    ASSERT_EQ(got.at_times.size(), times.size());
    const long double sum = (long double)lambda + mu;
    for (size_t i = 0; i < times.size(); ++i) {
        const AvailabilityAtTime& at = got.at_times[i];
        const std::string what = "t = " + std::to_string(times[i]);
        const long double decay = std::exp(-sum * times[i]);
        const long double a = mu / sum + lambda / sum * decay, u = lambda / sum * (1.0L - decay);
        EXPECT_EQ(at.time, times[i]) << what;
        ExpectRelative(at.availability, a, 1e-15, what + " A");
        // At 0 the expected U is 0, which a relative check could only meet exactly, so it is asked
        // for directly.
        if (times[i] == 0.0) EXPECT_EQ(at.unavailability, 0.0);
        else ExpectRelative(at.unavailability, lambda * -std::expm1(-(long double)sum * times[i]) / sum, 1e-14,
                            what + " U");
        // 1 - e^(-(λ+μ)t) loses digits to cancellation at tiny t (at 1e-9 the exponent is about
        // 5e-11), hence the loose 1e-6 there.
        ExpectRelative(at.unavailability, u, times[i] < 1e-6 ? 1e-6 : 1e-13, what + " U against 1 - e");
        ExpectRelative(at.frequency, lambda * a, 1e-15, what + " frequency");
    }
    EXPECT_EQ(got.at_times[0].availability, 1.0);
    // At t = 1e-9, U = λt (1 - (λ+μ)t/2 + ...), and the correction is near 3e-11, far within 1e-7.
    ExpectRelative(got.at_times[1].unavailability, lambda * 1e-9L, 1e-7, "U near λ t");
    ExpectRelative(got.at_times.back().availability, mu / sum, 1e-15, "the steady state, long after");
    ExpectRelative(got.availability, mu / sum, 1e-16, "steady A");
}

// The bridge with every node and link repairable against the Markov chain of
// its 2^9 states: the steady state solved from πQ = 0, and the point
// availability and frequency integrated from every element up.
TEST(NetworkAvailability, BridgeMatchesItsMarkovChain)
{
    const GeneralNetwork network = DocumentedBridge();
    const States states(network, 0, 3);
    // Nine elements, so the chain has 2^9 = 512 states.
    ASSERT_EQ(states.Elements(), 9u);
    const std::vector<double> times = {0.0, 0.5, 4.0, 30.0};
    const FrontierDiagram diagram(network, 0, 3);
    const NetworkAvailability got = AvailabilityOf(network, diagram, times);

    const Reference steady = FromProbabilities(states, SteadyStateOfTheChain(states));
    ExpectRelative(got.availability, steady.availability, 1e-12, "A");
    ExpectRelative(got.unavailability, steady.unavailability, 1e-12, "U");
    ExpectRelative(got.frequency, steady.frequency, 1e-12, "frequency");
    ExpectRelative(got.mean_up_time, steady.availability / steady.frequency, 1e-12, "MUT");
    ExpectRelative(got.mean_down_time, steady.unavailability / steady.frequency, 1e-12, "MDT");

    const std::vector<long double> product = ProductForm(states);
    long double shares = 0.0L;
    ASSERT_EQ(got.elements.size(), states.Elements());
    for (size_t k = 0; k < states.Elements(); ++k) {
        const ElementAvailability& e = got.elements[k];
        // The importance is taken from the product form, which the independent elements make equal
        // to the chain's steady state.
        const long double b = Birnbaum(states, product, k), a = states.Mu(k) / (states.Lambda(k) + states.Mu(k));
        ExpectRelative(e.importance, b, 1e-12, "importance of element " + std::to_string(k));
        // An element's share is the part of ω it causes, I_B λ A / ω.
        ExpectRelative(e.frequency_share, b * states.Lambda(k) * a / steady.frequency, 1e-12,
                       "share of element " + std::to_string(k));
        shares += e.frequency_share;
    }
    // Every up-to-down transition is caused by a single failure, so the shares add up to 1.
    ExpectRelative(double(shares), 1.0L, 1e-14, "the shares' sum");

    for (const AvailabilityAtTime& at : got.at_times) {
        const std::string what = "t = " + std::to_string(at.time);
        // The Runge-Kutta steps of 0.01 hour leave small errors, hence the looser 1e-9 on U and ω.
        const Reference chain = FromProbabilities(states, ChainAt(states, at.time, 0.01));
        ExpectRelative(at.availability, chain.availability, 1e-12, what + " A");
        if (at.time == 0.0) EXPECT_EQ(at.unavailability, 0.0);
        else ExpectRelative(at.unavailability, chain.unavailability, 1e-9, what + " U");
        ExpectRelative(at.frequency, chain.frequency, 1e-9, what + " frequency");
    }
}

// Repairs far faster than failures leave U near 1E-15, below A's rounding:
// U, ω and the MDT keep their relative digits against the product form.
TEST(NetworkAvailability, NearlyAlwaysUpKeepsItsRelativeDigits)
{
    // Nodes 0 and 3 never fail, and every repair is thousands of times faster than its failure;
    // the asserts below confirm that U falls between 1e-16 and 1e-14.
    const GeneralNetwork network = Bridge({{0, 0}, {2e-9, 4.0}, {5e-9, 2.0}, {0, 0}},
                                          {{1e-5, 300}, {3e-5, 500}, {2e-5, 250}, {1.5e-5, 400}, {2.5e-5, 350}});
    const States states(network, 0, 3);
    const Reference exact = FromProbabilities(states, ProductForm(states));
    ASSERT_GT(exact.unavailability, 1e-16L);
    ASSERT_LT(exact.unavailability, 1e-14L);
    // 1e6 hours is far past any transient, so the point value must equal the steady one.
    const NetworkAvailability got = AvailabilityOf(network, FrontierDiagram(network, 0, 3), {1e6});
    // A is 1 - U to within double rounding, so only an absolute check makes sense for it.
    EXPECT_NEAR(got.availability, 1.0 - got.unavailability, 1e-15);
    ExpectRelative(got.unavailability, exact.unavailability, 1e-13, "U");
    ExpectRelative(got.frequency, exact.frequency, 1e-13, "frequency");
    ExpectRelative(got.mean_down_time, exact.unavailability / exact.frequency, 1e-13, "MDT");
    ExpectRelative(got.at_times[0].unavailability, exact.unavailability, 1e-13, "U long after");
}

// Elements never repaired: with none repaired A(t) is R(t) to the bit and
// ω(t) the density of the time to failure; in the steady state the
// connection is down for good unless a path of repaired elements remains.
TEST(NetworkAvailability, ElementsNeverRepaired)
{
    const double l1 = 2e-3, l2 = 7e-4, m2 = 0.2;
    // Every repair rate is 0 and only node 1 among the nodes can fail.
    const GeneralNetwork unrepaired = Bridge({{0, 0}, {5e-4, 0}, {0, 0}, {0, 0}},
                                             {{1e-3, 0}, {2e-3, 0}, {1.5e-3, 0}, {2.5e-3, 0}, {1.2e-3, 0}});
    const FrontierDiagram diagram(unrepaired, 0, 3);
    const std::vector<double> times = {0.0, 50.0, 400.0, 3000.0};
    const NetworkAvailability none = AvailabilityOf(unrepaired, diagram, times);
    std::vector<double> values;
    for (const AvailabilityAtTime& at : none.at_times) {
        const std::string what = "t = " + std::to_string(at.time);
        // A(t) must equal the diagram's R(t) bit for bit, computed with the same values buffer.
        EXPECT_EQ(at.availability, diagram.Reliability(at.time, values)) << what;
        EXPECT_EQ(at.unavailability, diagram.Unreliability(at.time, values)) << what;
        if (at.time == 0.0) {
            EXPECT_EQ(at.frequency, 0.0) << "no element is a cut alone";
            continue;
        }
        // A central difference with a step proportional to t, for example h = 0.04 at t = 400.
        const double h = 1e-4 * at.time;
        const double density = (diagram.Reliability(at.time - h) - diagram.Reliability(at.time + h)) / (2 * h);
        EXPECT_NEAR(at.frequency, density, 1e-6 * density) << what;
    }
    // Every element is eventually down for good, so A = 0 and ω = 0; MUT is NaN and MDT infinite,
    // as the ratios 0/0 and 1/0 would give.
    EXPECT_EQ(none.availability, 0.0);
    EXPECT_EQ(none.unavailability, 1.0);
    EXPECT_EQ(none.frequency, 0.0);
    EXPECT_TRUE(none.down_for_good);
    EXPECT_TRUE(std::isnan(none.mean_up_time));
    EXPECT_TRUE(std::isinf(none.mean_down_time));
    for (const ElementAvailability& e : none.elements) {
        EXPECT_EQ(e.availability, 0.0);
        EXPECT_EQ(e.unavailability, 1.0);
        EXPECT_TRUE(std::isnan(e.frequency_share));
    }

    // In parallel with a repaired link, the link never repaired is down for
    // good and the pair is the repaired one alone; in series, it is down.
    const GeneralNetwork parallel = Network({{0, 0}, {0, 0}}, {{0, 1, l1, 0}, {0, 1, l2, m2}});
    // Link 0 is never repaired, so in the steady state the pair is link 1 alone: A = μ2/(λ2+μ2),
    // MUT = 1/λ2, MDT = 1/μ2.
    const NetworkAvailability p = AvailabilityOf(parallel, FrontierDiagram(parallel, 0, 1));
    EXPECT_FALSE(p.down_for_good);
    ExpectRelative(p.availability, m2 / ((long double)l2 + m2), 1e-15, "parallel A");
    ExpectRelative(p.mean_up_time, 1.0L / l2, 1e-14, "parallel MUT");
    ExpectRelative(p.mean_down_time, 1.0L / m2, 1e-14, "parallel MDT");
    // Link 0 matters only when link 1 is down, so its importance is exactly U of link 1; being
    // down for good, it causes no failures and has a share of 0.
    EXPECT_EQ(p.elements[0].importance, p.elements[1].unavailability);
    EXPECT_EQ(p.elements[0].frequency_share, 0.0);
    const GeneralNetwork series = Network({{0, 0}, {0, 0}, {0, 0}}, {{0, 1, l1, 0}, {1, 2, l2, m2}});
    // A never-repaired link in series takes the whole connection down for good.
    EXPECT_TRUE(AvailabilityOf(series, FrontierDiagram(series, 0, 2)).down_for_good);
}

TEST(NetworkAvailability, RefusesWhatItCannotAnswer)
{
    const GeneralNetwork network = DocumentedBridge();
    const FrontierDiagram diagram(network, 0, 3);
    // The call must throw an Exception whose text equals message exactly.
    const auto expect_refused = [](const auto& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << message << ": accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    // Each bad time comes second, after a valid 1.0, so every time in the list must be checked,
    // not only the first.
    for (const double t : {-1.0, double(INFINITY), double(NAN)})
        expect_refused([&] { AvailabilityOf(network, diagram, {1.0, t}); },
                       "A time of the point availability is " + std::string(t < 0 ? "-1" : std::isinf(t) ? "inf" : "nan") +
                           "; it must be a finite time of 0 or more");

    const struct {
        double repair_rate;
        const char* text;
    } repairs[] = {{-0.5, "-0.5"}, {double(NAN), "nan"}, {double(INFINITY), "inf"}};
    // Link 3 joins n1 and n3, which the message must name.
    for (const auto& r : repairs) {
        GeneralNetwork bad = network;
        bad.links[3].repair_rate = r.repair_rate;
        expect_refused([&] { AvailabilityOf(bad, diagram); },
                       std::string("The repair rate of link 3 (node 'n1' and node 'n3') is ") + r.text +
                           "; it must be a finite rate of 0 or more (0: never repaired)");
    }

    GeneralNetwork other = network;
    // Node 2 fails at 4e-4 in the diagram, printed to 17 significant digits in the message.
    other.nodes[2].rate = 1e-3;
    expect_refused([&] { AvailabilityOf(other, diagram); },
                   "The diagram was not built on this network: node 'n2' fails at a rate of 0.001 in the network and "
                   "0.00040000000000000002 in the diagram");

    // A copy with compound survivals set, one default per diagram rate, stands for a diagram of
    // the reduced network.
    FrontierDiagram reduced = diagram;
    reduced.SetCompoundSurvivals(std::vector<CompoundSurvival>(diagram.Diagram().rates.size()));
    expect_refused([&] { AvailabilityOf(network, reduced); },
                   "The availability is read from a diagram of the network's own nodes and links; this one was built "
                   "on the reduced network, whose links stand for several elements each: build the diagram on the "
                   "network as it is, without the reduction");
}

}  // namespace
