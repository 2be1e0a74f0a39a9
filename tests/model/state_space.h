// A run's system read afresh from the matrix for brute force over all element
// states: the nodes on some path and the lower-triangle links between two of
// them fail, every other node and arc never does. Shares nothing with the
// model but the reference path search of network_fixtures.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/elements.h"
#include "tests/model/network_fixtures.h"

namespace velmira {

struct StateSpace {
    std::vector<Element> elements;   // nodes in order of first sight on the paths, then the links
    std::vector<uint64_t> paths;     // per path, one bit per element it needs
    // Only when asked for, at most 2^20 states:
    std::vector<char> works;         // per state (bit i: element i works), whether a path works
    // c[S]: the coefficient of e^(-rate(S) t) in R(t), by Moebius inversion of works.
    std::vector<double> coefficient;

    int32_t Count() const { return static_cast<int32_t>(elements.size()); }

    // The index of the element, or -1.
    int32_t Find(const Element& e) const
    {
        for (int32_t i = 0; i < Count(); ++i)
            if (elements[i].kind == e.kind && elements[i].node_a == e.node_a &&
                (e.kind == ElementKind::Node || elements[i].node_b == e.node_b))
                return i;
        return -1;
    }
};

inline StateSpace ReadStateSpace(const NetworkDescription& n, int32_t start, int32_t end, bool with_states = true)
{
    StateSpace s;
    const std::vector<Path> paths = ReferencePaths(n.connectivity, start, end);
    int32_t node_index[kNodeCount];
    int32_t link_index[kNodeCount][kNodeCount];
    for (int32_t& i : node_index) i = -1;
    for (auto& row : link_index)
        for (int32_t& i : row) i = -1;
    for (const Path& p : paths)
        for (int32_t u : p)
            if (node_index[u] < 0) {
                node_index[u] = s.Count();
                s.elements.push_back({ElementKind::Node, u, 0, n.jfr[u]});
            }
    for (int32_t j = 1; j < kNodeCount; ++j)
        for (int32_t k = 0; k < j; ++k)
            if (n.connectivity[j][k] == 1 && node_index[j] >= 0 && node_index[k] >= 0) {
                link_index[j][k] = s.Count();
                s.elements.push_back({ElementKind::Link, j, k, n.frtie});
            }
    for (const Path& p : paths) {
        uint64_t needs = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            needs |= uint64_t{1} << node_index[p[i]];
            if (i == 0) continue;
            const int32_t hi = std::max(p[i - 1], p[i]), lo = std::min(p[i - 1], p[i]);
            if (link_index[hi][lo] >= 0) needs |= uint64_t{1} << link_index[hi][lo];
        }
        s.paths.push_back(needs);
    }
    if (!with_states || s.Count() > 20) return s;
    const uint64_t states = uint64_t{1} << s.Count();
    s.works.assign(states, 0);
    s.coefficient.assign(states, 0.0);
    for (uint64_t state = 0; state < states; ++state) {
        for (uint64_t p : s.paths)
            if ((p & ~state) == 0) s.works[state] = 1;
        s.coefficient[state] = s.works[state];
    }
    // R(t) = sum over states W that work of prod_{i in W} p_i prod_{i not in W} (1 - p_i)
    //      = sum over S of e^(-rate(S) t) sum_{W in S, works} (-1)^|S \ W|.
    for (int32_t i = 0; i < s.Count(); ++i)
        for (uint64_t state = 0; state < states; ++state)
            if (state >> i & 1) s.coefficient[state] -= s.coefficient[state ^ (uint64_t{1} << i)];
    return s;
}

// R(t) with each element's survival given; fixed >= 0 holds that element at up (1) or down (0).
inline double BruteReliability(const StateSpace& s, const std::vector<double>& survival, int32_t fixed = -1,
                               int up = 1)
{
    double r = 0.0;
    for (uint64_t state = 0; state < s.works.size(); ++state) {
        if (!s.works[state]) continue;
        double probability = 1.0;
        for (int32_t i = 0; i < s.Count(); ++i) {
            const bool on = state >> i & 1;
            if (i == fixed)
                probability *= on == (up == 1) ? 1.0 : 0.0;
            else
                probability *= on ? survival[i] : 1.0 - survival[i];
        }
        r += probability;
    }
    return r;
}

inline std::vector<double> Survivals(const StateSpace& s, double t)
{
    std::vector<double> p;
    for (const Element& e : s.elements) p.push_back(std::exp(-e.rate * t));
    return p;
}

// The integral of R over [0, inf) in closed form, sum of c[S] / rate(S), with
// the rates given (a rate of 0 for an element that never fails).
inline double BruteMttf(const StateSpace& s, const std::vector<double>& rates)
{
    double mttf = 0.0;
    for (uint64_t state = 1; state < s.coefficient.size(); ++state) {
        if (s.coefficient[state] == 0.0) continue;
        double rate = 0.0;
        for (int32_t i = 0; i < s.Count(); ++i)
            if (state >> i & 1) rate += rates[i];
        mttf += s.coefficient[state] / rate;
    }
    return mttf;
}

// d MTTF / d rate of element v: - sum over S holding v of c[S] / rate(S)^2.
inline double BruteMttfByRate(const StateSpace& s, const std::vector<double>& rates, int32_t v)
{
    double d = 0.0;
    for (uint64_t state = 1; state < s.coefficient.size(); ++state) {
        if (s.coefficient[state] == 0.0 || !(state >> v & 1)) continue;
        double rate = 0.0;
        for (int32_t i = 0; i < s.Count(); ++i)
            if (state >> i & 1) rate += rates[i];
        d -= s.coefficient[state] / (rate * rate);
    }
    return d;
}

inline std::vector<double> Rates(const StateSpace& s)
{
    std::vector<double> r;
    for (const Element& e : s.elements) r.push_back(e.rate);
    return r;
}

// Small networks with the shapes the measures have closed forms for, and
// rates far enough apart that a mixed-up element shows.
struct SmallNetwork {
    const char* name;
    NetworkDescription network;
    int32_t start, end;
};

inline NetworkDescription WithSpreadRates(NetworkDescription n)
{
    for (int32_t u = 0; u < kNodeCount; ++u) n.jfr[u] = 1e-5 * (1.0 + 0.37 * u);
    n.frtie = 4e-6;
    return n;
}

// 0 - 1 - 2: three nodes and two links in series.
inline NetworkDescription SeriesNetwork()
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 1, 2);
    return WithSpreadRates(n);
}

// 0 -> 2 -> 9 and 0 -> 3 -> 9 by arcs of the upper triangle only, whose links
// are not listed: nodes 2 and 3 in parallel between nodes 0 and 9.
inline NetworkDescription ParallelNetwork()
{
    NetworkDescription n = EmptyNetwork();
    n.connectivity[0][2] = n.connectivity[2][9] = n.connectivity[0][3] = n.connectivity[3][9] = 1;
    return WithSpreadRates(n);
}

// The bridge from 0 to 3 over 1 and 2, every link listed, 1 - 2 the middle one.
inline NetworkDescription BridgeNetwork()
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 0, 2);
    Link(n, 1, 2);
    Link(n, 1, 3);
    Link(n, 2, 3);
    return WithSpreadRates(n);
}

// 0 -> 2 directly and 0 -> 1 -> 2 by unlisted arcs: node 1 lies on a path
// that holds another, so nothing depends on it.
inline NetworkDescription DetourNetwork()
{
    NetworkDescription n = EmptyNetwork();
    n.connectivity[0][2] = n.connectivity[0][1] = n.connectivity[1][2] = 1;
    return WithSpreadRates(n);
}

// Two routes of two hops and one of three, some links shared across.
inline NetworkDescription MeshNetwork()
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 0, 2);
    Link(n, 1, 4);
    Link(n, 2, 3);
    Link(n, 3, 4);
    n.connectivity[1][3] = 1;  // one way only, unlisted
    return WithSpreadRates(n);
}

inline std::vector<SmallNetwork> SmallNetworks()
{
    return {{"series", SeriesNetwork(), 0, 2},   {"parallel", ParallelNetwork(), 0, 9},
            {"bridge", BridgeNetwork(), 0, 3},   {"detour", DetourNetwork(), 0, 2},
            {"mesh", MeshNetwork(), 0, 4},       {"bridge reversed", BridgeNetwork(), 3, 0}};
}

}  // namespace velmira
