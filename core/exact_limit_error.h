// The exact engine's refusals past limits of its own, beyond those it shares
// with a run: the limit is named beside the message, so that a display short
// of room can say it in a few words of its own.
#pragma once

#include <string>

#include "core/exception.h"

namespace velmira {

class ExactLimitError : public Exception {
public:
    enum class Limit {
        Decisions,   // of the diagram while it is built
        Bytes,       // of the diagram while it is built
        LiveValues,  // an evaluation holds at a time
        Accuracy,    // the relative error the mean time to failure is given within
        Seconds,     // spent building the diagram
        Width,       // of the frontier a diagram built from a network's links holds
    };

    ExactLimitError(Limit limit, double allowed, const std::string& message)
        : Exception(message, ErrorCategory::Limit), limit_(limit), allowed_(allowed)
    {
    }

    Limit Which() const { return limit_; }
    double Allowed() const { return allowed_; }  // the limit's value, in its unit

private:
    Limit limit_;
    double allowed_;
};

}  // namespace velmira
