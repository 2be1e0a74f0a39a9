// Ctrl+C during a run of velmira-cli. One handler serves the whole run, from
// main's first line to the exit: the first Ctrl+C sets the flag every engine
// of the run polls, so that the run reports what was done and exits 130; a
// second one ends the process at once (exit 130, one line on standard error),
// but never in the middle of an output.
//
// How an output is kept whole: the report is built in memory first, then it
// and the files asked for are written inside an InterruptHold; a second
// Ctrl+C during a hold waits for its end, and the process ends right after
// the last byte. The handler holds it itself rather than sigprocmask: a
// signal sent to the process goes to any thread that does not block it, and
// the engines' worker threads (OpenMP keeps its pool between stages) started
// with it unblocked, so a mask on the writing thread alone would not keep
// them from taking it.
#pragma once

#include <atomic>

namespace velmira {

// Installs the handler on the first call (later calls only return the flag)
// and returns the flag the first Ctrl+C sets; the handler stays until the
// process exits. Interrupted system calls are restarted.
const std::atomic<bool>& CatchInterrupt();

// While one lives, a second Ctrl+C waits: the process ends (exit 130) when
// the last hold ends, standard output flushed. Holds nest.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
};

}  // namespace velmira
