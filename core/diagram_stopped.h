// An analysis ended by its stop flag (a user's cancel): no refusal of the
// network or of the values asked for, only of this piece of work, which may
// be asked for again.
#pragma once

#include <atomic>
#include <string>

#include "core/exception.h"

namespace velmira {

class DiagramStopped : public CategoryError<ErrorCategory::Refusal> {
public:
    using CategoryError::CategoryError;
};

// Throws DiagramStopped(what) once stop (when given) is set.
inline void ThrowIfStopped(const std::atomic<bool>* stop, const std::string& what)
{
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw DiagramStopped(what);
}

}  // namespace velmira
