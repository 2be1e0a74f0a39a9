// Reads and writes a network as a JSON file, for the window and the command line:
//   {"connectivity": [10 rows of 10 integers], "node_rates": [10 numbers], "link_rate": number}
// Every field is required and no other is allowed. Whatever goes wrong raises
// NetworkFileError naming the file and, for a bad file, the field; a file written
// here reads back to the same network bit for bit.
#pragma once

#include <string>

#include "core/exception.h"
#include "model/network.h"

namespace velmira {

class NetworkFileError : public CategoryError<ErrorCategory::Input> {
public:
    using CategoryError::CategoryError;
};

constexpr long kMaxNetworkFileBytes = 1 << 20;  // a network needs well under a kilobyte

// Reads a regular file of at most kMaxNetworkFileBytes.
NetworkDescription ReadNetworkFile(const std::string& path);

// The same, from text already read; path only names the source in messages.
NetworkDescription ParseNetwork(const std::string& text, const std::string& path);

// The text WriteNetworkFile writes: one matrix row a line, every rate with 17
// significant digits and "." whatever the locale. A rate that is not finite has
// no JSON form and raises NetworkFileError; path only names the file in it.
std::string NetworkText(const NetworkDescription& network, const std::string& path);

// Writes the network to a new file beside path and renames it over path, so
// path holds either the old file or the whole new one, never a part. The new
// file keeps the old one's permission bits (0644 under the umask for a new one);
// a symbolic link at path stays and its target is replaced. On failure nothing
// is left behind and path is untouched.
void WriteNetworkFile(const std::string& path, const NetworkDescription& network);

}  // namespace velmira
