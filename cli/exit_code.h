// velmira-cli's exit codes, decided in this one place by what an error is:
// 0 after a run, 2 for what was asked or given wrongly (a usage error, a file
// that cannot be read or written), 1 when the analysis refuses the run or an
// engine reaches a limit of its own (and for anything unforeseen), 130 when
// Ctrl+C stopped a run.
#pragma once

#include "core/exception.h"

namespace velmira {

constexpr int kExitRun = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;  // as a shell reports a program ended by Ctrl+C

int ExitCodeFor(ErrorCategory category);
inline int ExitCodeFor(const Exception& error) { return ExitCodeFor(error.Category()); }

}  // namespace velmira
