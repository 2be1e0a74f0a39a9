// Replacing a file's contents so that it holds either the old contents or the
// whole new ones, never a part: the text goes to a new file beside it, which is
// synced and renamed over it. The new file keeps the old one's permission bits
// (0644 under the umask for a new one); a symbolic link stays and its target is
// replaced.
#pragma once

#include <string>

namespace velmira {

// Returns "" when the file holds text, else the system's reason (strerror);
// on failure nothing is left behind and the file is untouched.
std::string ReplaceFile(const std::string& path, const std::string& text);

}  // namespace velmira
