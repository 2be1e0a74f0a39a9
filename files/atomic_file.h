// The one way Velmira replaces a file (networks, CSV, pictures): the contents go
// to a new file beside it, which is synced and renamed over it, so the file
// holds either the old contents or the whole new ones, never a part. The file
// keeps the old one's permission bits without setuid and setgid (a new file gets
// 0644 under the umask). A symbolic link stays a link: the file it leads to is
// replaced, or created where a dangling link leads.
#pragma once

#include <string>

namespace velmira {

// Returns "" when the file holds bytes, else the system's reason (strerror);
// on failure nothing is left behind and the file is untouched. Safe to call
// from any thread: it changes nothing process-wide.
std::string ReplaceFile(const std::string& path, const std::string& bytes);

}  // namespace velmira
