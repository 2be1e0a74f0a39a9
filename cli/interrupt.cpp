#include "cli/interrupt.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "cli/exit_code.h"

namespace velmira {

namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> presses{0};
std::atomic<int> holds{0};
std::atomic<bool> second_pending{false};
std::atomic_flag ending = ATOMIC_FLAG_INIT;
bool on_terminal = false;  // set before the handler is installed, read only after
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler touches them");

// What a signal handler may call: write and _exit. Standard error can be
// told nothing about a failed write.
void Say(const char* text, size_t length)
{
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    static_cast<void>(written);
}

// On a terminal the line first wipes a progress line that may be drawn.
[[noreturn]] void EndNow()
{
    if (!ending.test_and_set()) {
        static const char kWipe[] = "\r\033[K";
        static const char kLine[] = "velmira-cli: ended by a second Ctrl+C\n";
        if (on_terminal) Say(kWipe, sizeof kWipe - 1);
        Say(kLine, sizeof kLine - 1);
    }
    ::_exit(kExitInterrupted);
}

extern "C" void OnInterrupt(int)
{
    const int saved = errno;
    if (presses.fetch_add(1) == 0) {
        interrupted.store(true);
    } else {
        // Pending first, the holds read after: a hold ending meanwhile sees it.
        second_pending.store(true);
        if (holds.load() == 0) EndNow();
    }
    errno = saved;
}

}  // namespace

const std::atomic<bool>& CatchInterrupt()
{
    static const bool installed = [] {
        on_terminal = ::isatty(STDERR_FILENO) == 1;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;  // a write to a full pipe goes on after the handler
        return sigaction(SIGINT, &action, nullptr) == 0;
    }();
    static_cast<void>(installed);
    return interrupted;
}

InterruptHold::InterruptHold() { holds.fetch_add(1); }

InterruptHold::~InterruptHold()
{
    std::cout.flush();
    if (holds.fetch_sub(1) == 1 && second_pending.load()) EndNow();
}

}  // namespace velmira
