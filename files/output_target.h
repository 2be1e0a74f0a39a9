// Where the name of an output leads, as the file writer (files/atomic_file.h)
// will write it: a file to replace, a stream to write in place, or one of the
// process's own descriptors. Looks and changes nothing but the names' links.
#pragma once

#include <string>

namespace velmira {

enum class OutputKind {
    File,        // a regular file or a new name: replaced whole
    Stream,      // a device, a named pipe or a socket: written in place, never replaced
    Descriptor,  // a descriptor of this process: "-" (1), /dev/stdout, /dev/fd/N, /proc/self/fd/N
};

struct OutputTarget {
    OutputKind kind = OutputKind::File;
    std::string path;     // File and Stream: where the chain of symbolic links ends
    int descriptor = -1;  // Descriptor: its number
    int error = 0;        // an errno where the name leads nowhere it can write (a loop, a folder), else 0
};

// Follows the symbolic links of path to the first name that is no link, or a
// descriptor of this process; "-" is standard output. A link into a folder
// that does not exist leads to a File there, which the writer then fails to
// create.
OutputTarget OutputTargetOf(const std::string& path);

// The folder part of path ("." when it has none, "/" for the root's names)
// and the name after it.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace velmira
