// Ctrl+C during a long run: the first one asks the run to stop, so that it
// reports the trials done so far; a second one ends the program at once, as
// Ctrl+C usually does.
#pragma once

#include <atomic>

namespace velmira {

// Installs the handler and returns the flag it sets.
const std::atomic<bool>& CatchInterrupt();

// Gives Ctrl+C its usual meaning back.
void ReleaseInterrupt();

}  // namespace velmira
