/*
 * Maps each error category to an exit code: usage, input and I/O give 2; refusal, limit and
 * anything else give 1.
 */
#include "cli/exit_code.h"

namespace velmira {

int ExitCodeFor(ErrorCategory category)
{
    switch (category) {
    case ErrorCategory::Usage:
    case ErrorCategory::Input:
    case ErrorCategory::Io: return kExitUsage;
    case ErrorCategory::Refusal:
    case ErrorCategory::Limit: return kExitRefused;
    }
    return kExitRefused;
}

}  // namespace velmira
