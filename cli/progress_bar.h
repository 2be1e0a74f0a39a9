// A progress bar for long runs on standard error: it appears once a run has
// taken about a second, is redrawn at most ten times a second, and is wiped
// when the run ends. Off where standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace velmira {

class ProgressBar {
public:
    // enabled: false draws nothing at all (--quiet, or no terminal).
    ProgressBar(std::ostream& out, int64_t total, bool enabled);
    ~ProgressBar() { Finish(); }

    void Update(int64_t done);
    void Finish();  // wipes the bar, if one was drawn

    // Whether standard error is a terminal a bar can be redrawn on.
    static bool TerminalAttached();

private:
    std::ostream& out_;
    int64_t total_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace velmira
