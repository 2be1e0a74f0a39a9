// The one error type of the system. Everything that refuses input or reports a
// failure throws an Exception (or a class derived from it); the window shows its
// message to the user, the command-line tool prints it.
#pragma once

#include <stdexcept>
#include <string>

namespace velmira {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velmira
