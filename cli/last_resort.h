// The command line's last line of defence: whatever a run throws that no step
// of it expects (memory running out, a library's own error) still ends in a
// message on standard error and exit code 1, never in an abort.
#pragma once

#include <functional>
#include <ostream>

namespace velmira {

// Returns what run returns, or 1 after telling err what stopped it.
int ExitCodeOf(const std::function<int()>& run, std::ostream& err);

}  // namespace velmira
