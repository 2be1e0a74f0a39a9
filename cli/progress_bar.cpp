/*
 * Draws a single status line that overwrites itself. Each Update redraws it after a carriage
 * return, Finish erases it with the ANSI clear-to-end-of-line sequence, and the destructor calls
 * Finish so the line does not outlive its bar. A bar with a total shows a filled gauge, a
 * percentage and an estimate of time left. An open stage shows its name, its count when it has a
 * unit, and the elapsed seconds. Nothing is drawn during the first second, nor more often than
 * every 100 ms.
 */
#include "cli/progress_bar.h"

#include <cstdio>
#include <string>
#include <utility>

#include <unistd.h>

namespace velmira {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(100);

}  // namespace

// A total of zero or less disables the bar outright, so the gauge branch of Update never divides
// by zero.
ProgressBar::ProgressBar(std::ostream& out, int64_t total, bool enabled, std::string unit)
    : out_(out), total_(total), unit_(std::move(unit)), enabled_(enabled && total > 0),
      started_(std::chrono::steady_clock::now()), last_(started_)
{
}

ProgressBar::ProgressBar(std::ostream& out, OpenStage stage, bool enabled)
    : out_(out), total_(0), unit_(std::move(stage.unit)), stage_(std::move(stage.name)), enabled_(enabled),
      started_(std::chrono::steady_clock::now()), last_(started_)
{
}

bool ProgressBar::TerminalAttached() { return ::isatty(STDERR_FILENO) == 1; }

void ProgressBar::Update(int64_t done)
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The 100 ms throttle applies only once something has been drawn, so the first line appears as
    // soon as the quiet second has passed.
    if (now - started_ < kQuietStart || (drawn_ && now - last_ < kRedraw)) return;
    last_ = now;
    const double spent = std::chrono::duration<double>(now - started_).count();
    char line[256];
    if (total_ == 0 && unit_.empty()) {
        std::snprintf(line, sizeof line, "\r%s, %.0f s ", stage_.c_str(), spent);
    } else if (total_ == 0) {
        std::snprintf(line, sizeof line, "\r%s: %lld %s, %.0f s ", stage_.c_str(), static_cast<long long>(done),
                      unit_.c_str(), spent);
    } else {
        const double share = static_cast<double>(done) / static_cast<double>(total_);
        const int filled = static_cast<int>(share * kBarWidth);
        // Time left scales the time spent by the share still to do: 40 s at 25 % gives 40 × 0.75 /
        // 0.25 = 120 s. With nothing done there is no rate yet, so 0 is shown.
        const double left = done > 0 ? spent * (1.0 - share) / share : 0.0;
        std::snprintf(line, sizeof line, "\r[%s%s] %3d %% of %lld %s, about %.0f s left ",
                      std::string(static_cast<size_t>(filled), '#').c_str(),
                      std::string(static_cast<size_t>(kBarWidth - filled), ' ').c_str(), static_cast<int>(share * 100),
                      static_cast<long long>(total_), unit_.c_str(), left);
    }
    out_ << line << std::flush;
    drawn_ = true;
}

void ProgressBar::Finish()
{
    if (!drawn_) return;
    // The carriage return and the clear-to-end-of-line sequence leave the cursor at column 0 on an
    // empty line, ready for whatever is printed next.
    out_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

}  // namespace velmira
