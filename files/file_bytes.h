// Reads a whole regular file of bounded size, for the readers of Velmira's
// files: a named pipe, a folder or a device is refused rather than waited on,
// and a file larger than the limit is refused before it is read into memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/exception.h"

namespace velmira {

class FileReadError : public CategoryError<ErrorCategory::Input> {
public:
    using CategoryError::CategoryError;
};

// Throws FileReadError "The <noun> '<path>' cannot be read: <reason>", or
// "... is N bytes long; a <noun> may hold at most <limit> bytes".
std::string ReadFileBytes(const std::string& path, int64_t limit, const std::string& noun);

}  // namespace velmira
