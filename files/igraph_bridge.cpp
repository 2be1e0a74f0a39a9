#include "files/igraph_bridge.h"

#include <algorithm>
#include <stdexcept>

#include <igraph.h>

namespace velmira {

namespace {

// Thread-local, so that igraph reached from a thread without a call open
// (which the system never does) is dropped rather than landing in another
// thread's call.
thread_local IgraphSaid* t_said = nullptr;

void OnIgraphError(const char* reason, const char* /*file*/, int /*line*/, igraph_error_t /*error*/)
{
    // igraph calls again on its way out with an empty reason; the first one says what went wrong.
    if (t_said != nullptr && t_said->error.empty() && reason != nullptr) t_said->error = reason;
    // What the failing function had put on igraph's stack of things to free on error.
    IGRAPH_FINALLY_FREE();
}

void OnIgraphWarning(const char* reason, const char* /*file*/, int /*line*/)
{
    if (t_said == nullptr || reason == nullptr) return;
    std::vector<std::string>& seen = t_said->warnings;
    if (std::find(seen.begin(), seen.end(), reason) != seen.end()) return;
    if (seen.size() < kMostIgraphWarnings)
        seen.emplace_back(reason);
    else
        ++t_said->more_warnings;
}

// igraph's own error handler aborts the process and its warning handler
// prints; the attribute table is what lets a reader keep ids and rates.
// All three are process-wide, so they are set once, here, and nowhere else.
void InstallIgraphHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        igraph_set_error_handler(OnIgraphError);
        igraph_set_warning_handler(OnIgraphWarning);
        igraph_set_attribute_table(&igraph_cattribute_table);
    });
}

std::mutex& IgraphTurns()
{
    static std::mutex turns;
    return turns;
}

}  // namespace

IgraphCall::IgraphCall()
{
    // Checked before the lock: a second call on this thread would wait for itself forever.
    if (t_said != nullptr) throw std::logic_error("an igraph call is already open on this thread");
    InstallIgraphHandlers();
    turn_ = std::unique_lock<std::mutex>(IgraphTurns());
    t_said = &said_;
}

IgraphCall::~IgraphCall() { t_said = nullptr; }

}  // namespace velmira
