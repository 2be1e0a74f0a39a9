// The one way Velmira writes a file (networks, CSV, part files, pictures): it
// writes where the name leads (files/output_target.h), a file holds either
// its old contents or the whole new ones, and a kill at any moment leaves no
// temporary file behind once that file is written again.
#pragma once

#include <string>

namespace velmira {

// How ReplaceFile makes the new file before it takes the old one's name.
enum class TemporaryFile {
    Unnamed,  // an unnamed file in the folder (O_TMPFILE), named only for the moment of the rename;
              // where the file system has none, as Named
    Named,    // ".NAME.velmira-PID-XXXXXX" in the folder, from the start
};

// Writes bytes where path leads and returns "", else the system's reason
// (strerror), leaving the file untouched and no temporary file behind.
//   - A regular file or a new name is replaced: the bytes go to a temporary
//     file in the same folder, which is synced, renamed over it and its folder
//     synced. The file keeps the old one's permission bits without setuid and
//     setgid (a new file gets 0644 under the umask). A file with other hard
//     links is replaced under this name only: the other names keep the old
//     contents, as no writer through all of them could keep a crash from
//     leaving them half written.
//   - A symbolic link stays a link: where it leads is written, created where
//     a dangling link leads; a loop of links is refused (ELOOP).
//   - A device, a named pipe (once a reader opens it) or a socket is written
//     in place, never replaced; so is a descriptor of this process: "-" and
//     /dev/stdout are standard output, /dev/fd/N the descriptor N. A reader
//     that goes away gives EPIPE, not SIGPIPE.
// A temporary file left by a killed writer ("Named" names) is removed by the
// next write of the same file, once the process that made it is gone.
// Safe to call from any thread: it changes nothing process-wide.
std::string ReplaceFile(const std::string& path, const std::string& bytes,
                        TemporaryFile temporary = TemporaryFile::Unnamed);

// ReplaceFile, throwing error_for(reason) where it fails: error_for makes the
// writer's own error, in its own words, from the system's reason.
template <typename ErrorFor>
void ReplaceFileOrThrow(const std::string& path, const std::string& bytes, ErrorFor&& error_for)
{
    const std::string reason = ReplaceFile(path, bytes);
    if (!reason.empty()) throw error_for(reason);
}

}  // namespace velmira
