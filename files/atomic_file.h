// The one way Velmira replaces a file (networks, CSV, pictures): the file holds
// either the old contents or the whole new ones, never a part, and a writer that
// fails throws its own error naming the file.
#pragma once

#include <string>

namespace velmira {

// Returns "" when the file holds bytes, else the system's reason (strerror);
// on failure nothing is left behind and the file is untouched. The contents go
// to a new file beside it, which is synced and renamed over it. The file keeps
// the old one's permission bits without setuid and setgid (a new file gets 0644
// under the umask). A symbolic link stays a link: the file it leads to is
// replaced, or created where a dangling link leads. Safe to call from any
// thread: it changes nothing process-wide.
std::string ReplaceFile(const std::string& path, const std::string& bytes);

// ReplaceFile, throwing error_for(reason) where it fails: error_for makes the
// writer's own error, in its own words, from the system's reason.
template <typename ErrorFor>
void ReplaceFileOrThrow(const std::string& path, const std::string& bytes, ErrorFor&& error_for)
{
    const std::string reason = ReplaceFile(path, bytes);
    if (!reason.empty()) throw error_for(reason);
}

}  // namespace velmira
