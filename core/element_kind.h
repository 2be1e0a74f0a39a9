// What an element of a system is: a node or a link. Both exact engines and
// every report name elements by this kind and an index of their own.
#pragma once

#include <cstdint>

namespace velmira {

enum class ElementKind : uint8_t { Node = 1, Link = 2 };

}  // namespace velmira
