// What Ctrl+C did to a run of stages (trials, rare events, trials with
// repair, the exact engines, the availability): the stage it stopped and
// each stage asked for after it, which does not begin. Each keeps a note for
// the report and standard error; any of them makes the report partial. The
// exit code is 130 once Ctrl+C was pressed at all, 0 otherwise.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace velmira {

class StageStops {
public:
    explicit StageStops(const std::atomic<bool>& interrupted) : interrupted_(interrupted) {}

    // The flag every engine of the run polls (MonteCarloControl::stop, FrontierBudget::stop).
    const std::atomic<bool>* Flag() const { return &interrupted_; }
    // Whether a stage may begin: not once Ctrl+C was pressed, and then the run is partial.
    bool MayBegin();
    // note: what Ctrl+C stopped and what stands ("stopped by Ctrl+C after 144
    // of 2000 rare-event samples; U(t) is from those"), or a stage it kept
    // from beginning that has no note of its own in the report. Told on
    // standard error at once, listed in Notes(); the run is partial.
    void Note(const std::string& note);
    bool Partial() const { return partial_; }
    const std::vector<std::string>& Notes() const { return notes_; }
    int ExitCode() const;

private:
    const std::atomic<bool>& interrupted_;
    bool partial_ = false;
    std::vector<std::string> notes_;
};

// One line on standard error, "velmira-cli: " and line, written at once.
void Tell(const std::string& line);

}  // namespace velmira
