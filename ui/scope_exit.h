// Runs a function when the enclosing scope ends, whether it ends normally or by
// an exception, so that a handler's closing step happens however it stops.
#pragma once

#include <utility>

namespace velmira {

template <typename Function>
class ScopeExit {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ~ScopeExit() { function_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Function function_;
};

}  // namespace velmira
