// Reads a network from a JSON file:
//   {"connectivity": [10 rows of 10 integers], "node_rates": [10 numbers], "link_rate": number}
// Every field is required and no other is allowed. A file that cannot be read or
// does not have this shape raises NetworkFileError naming the file and the field.
#pragma once

#include <string>

#include "model/exception.h"
#include "model/network.h"

namespace velmira {

class NetworkFileError : public Exception {
public:
    using Exception::Exception;
};

constexpr long kMaxNetworkFileBytes = 1 << 20;  // a network needs well under a kilobyte

NetworkDescription ReadNetworkFile(const std::string& path);

// The same, from text already read; path only names the source in messages.
NetworkDescription ParseNetwork(const std::string& text, const std::string& path);

}  // namespace velmira
