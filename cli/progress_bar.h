// A progress line for long runs on standard error: it appears once a stage
// has taken about a second, is redrawn at most ten times a second, and is
// wiped when the stage ends. Off where standard error is not a terminal.
// Each names its stage, so that a person (or a program reading the
// terminal) sees which one runs: a bar of the trials or samples done, or a
// stage of no known length with what it has counted and the seconds spent.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace velmira {

// A stage of no known length: its name ("building the exact diagram") and
// what its count counts ("nodes"; "" for a stage that counts nothing).
struct OpenStage {
    std::string name;
    std::string unit;
};

class ProgressBar {
public:
    // enabled: false draws nothing at all (--quiet, or no terminal). A bar
    // of total units ("trials", "rare-event samples").
    ProgressBar(std::ostream& out, int64_t total, bool enabled, std::string unit = "trials");
    ProgressBar(std::ostream& out, OpenStage stage, bool enabled);
    ~ProgressBar() { Finish(); }

    void Update(int64_t done);
    void Finish();  // wipes the line, if one was drawn

    // Whether standard error is a terminal a bar can be redrawn on.
    static bool TerminalAttached();

private:
    std::ostream& out_;
    int64_t total_;  // 0 for an open stage
    std::string unit_;
    std::string stage_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace velmira
