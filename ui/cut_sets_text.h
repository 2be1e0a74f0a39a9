// The minimal cut sets as the views of vulnerable elements list them: order
// by order, each set's elements by name with the probability that all have
// failed, and a list cut short saying so.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "core/diagram_cut_sets.h"

namespace velmira {

// name(e) names element e of the engine's list.
QString CutSetsText(const CutSets& cuts, const std::function<QString(int32_t element)>& name);

}  // namespace velmira
