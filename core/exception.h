// The one error type of the system. Everything that refuses input or reports a
// failure throws an Exception (or a class derived from it), whose category
// says what it is: a front end shows every message the same way and decides
// by the category alone what follows (velmira-cli's exit code, for one).
#pragma once

#include <stdexcept>
#include <string>

namespace velmira {

enum class ErrorCategory {
    Usage,    // what was asked for cannot be asked: an option, a node that is not there
    Input,    // a file or a text that cannot be read as what it should be
    Refusal,  // the analysis refuses what it was given: no path, equal nodes, rates out of range
    Limit,    // past a limit of an engine of its own: the diagram's budget, the quadrature's accuracy
    Io,       // a file that cannot be written
};

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, ErrorCategory category = ErrorCategory::Refusal)
        : std::runtime_error(message), category_(category)
    {
    }
    ErrorCategory Category() const { return category_; }

private:
    ErrorCategory category_;
};

// An Exception of one category, for the types that are always of it.
template <ErrorCategory kCategory>
class CategoryError : public Exception {
public:
    explicit CategoryError(const std::string& message) : Exception(message, kCategory) {}
};

}  // namespace velmira
