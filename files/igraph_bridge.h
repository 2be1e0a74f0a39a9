// The one owner of igraph's process-wide state (handlers, attribute table, and
// the turns callers take, as Debian's igraph keeps its error state in globals):
// igraph never prints or aborts, and each call gets what igraph said during it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velmira {

// Distinct warnings a call keeps; any further ones are only counted.
constexpr size_t kMostIgraphWarnings = 10;

// What igraph said during one IgraphCall.
struct IgraphSaid {
    std::string error;                  // the first error's reason, "" if none
    std::vector<std::string> warnings;  // distinct, in the order igraph gave them
    int64_t more_warnings = 0;          // warnings past the kept ones, not already kept
};

// While one lives, its thread has igraph to itself: the handlers are in place
// (set once for the process, and never again), the attribute table is igraph's
// C one, and what igraph says on this thread lands here. Every use of igraph
// in the system runs inside one. One at a time on a thread: opening a second
// while one is open throws std::logic_error rather than waiting for itself.
class IgraphCall {
public:
    IgraphCall();
    ~IgraphCall();
    IgraphCall(const IgraphCall&) = delete;
    IgraphCall& operator=(const IgraphCall&) = delete;

    const std::string& Error() const { return said_.error; }
    const std::vector<std::string>& Warnings() const { return said_.warnings; }
    int64_t MoreWarnings() const { return said_.more_warnings; }

private:
    std::unique_lock<std::mutex> turn_;
    IgraphSaid said_;
};

// An igraph object freed on every way out, once made is set: igraph's
// initialisers leave nothing to free when they fail.
template <typename T, void (*Destroy)(T*)>
struct Owned {
    T value;
    bool made = false;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        if (made) Destroy(&value);
    }
};

}  // namespace velmira
