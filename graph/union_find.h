// The root of v's set in a union-find forest held as one array: a root holds
// minus its set's size, every other node its parent. Halves the path as it
// goes, so that later finds are shorter; UniteRoots joins two roots' sets
// by size. The trials' searches share them.
#pragma once

#include <cstdint>
#include <utility>

namespace velmira {

inline int32_t FindRoot(int32_t* parent, int32_t v)
{
    while (parent[v] >= 0) {
        const int32_t up = parent[v];
        if (parent[up] >= 0) parent[v] = parent[up];  // path halving
        v = up;
    }
    return v;
}

// Joins the sets of the distinct roots a and b, the larger taking the smaller;
// returns the root that holds them both.
inline int32_t UniteRoots(int32_t* parent, int32_t a, int32_t b)
{
    if (parent[a] > parent[b]) std::swap(a, b);  // a holds the larger set
    parent[a] += parent[b];
    parent[b] = a;
    return a;
}

}  // namespace velmira
