/*
 * Tracks Ctrl+C across stages: a refused start or any note marks the run partial; the exit code
 * depends only on the shared flag.
 */
#include "cli/stage_stops.h"

#include <iostream>

#include "cli/exit_code.h"

namespace velmira {

bool StageStops::MayBegin()
{
    if (!interrupted_.load()) return true;
    partial_ = true;
    return false;
}

void StageStops::Note(const std::string& note)
{
    partial_ = true;
    notes_.push_back(note);
    Tell(note);
}

int StageStops::ExitCode() const { return interrupted_.load() ? kExitInterrupted : kExitRun; }

void Tell(const std::string& line) { std::cerr << "velmira-cli: " + line + "\n" << std::flush; }

}  // namespace velmira
