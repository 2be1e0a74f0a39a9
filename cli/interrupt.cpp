#include "cli/interrupt.h"

#include <csignal>

namespace velmira {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { interrupted.store(true); }

}  // namespace

const std::atomic<bool>& CatchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the second Ctrl+C finds the default again
    sigaction(SIGINT, &action, nullptr);
    return interrupted;
}

void ReleaseInterrupt() { std::signal(SIGINT, SIG_DFL); }

}  // namespace velmira
