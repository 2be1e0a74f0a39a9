// The root of v's set in a union-find forest held as one array: a root holds
// minus its set's size, every other node its parent. Halves the path as it
// goes, so that later finds are shorter; the trials' searches share it.
#pragma once

#include <cstdint>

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

}  // namespace velmira
