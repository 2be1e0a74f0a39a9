/*
 * Reads a whole file for Velmira's readers, checking its size both before and during the read.
 * ReadFileBytes opens the file without blocking, refuses anything fstat does not report as a
 * regular file, and refuses a reported size above the limit. It then reads to end of file into a
 * buffer that may grow to one byte past the limit. Refuse and Unreadable turn every failure into a
 * FileReadError naming the file by its printable path, and Descriptor closes the file on each of
 * these exits.
 */
#include "files/file_bytes.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/printable_text.h"
#include "files/descriptor.h"

namespace velmira {

namespace {

// Both helpers always throw, so the code after each failed check runs only when the check passed.
[[noreturn]] void Refuse(const std::string& path, const std::string& noun, const std::string& what)
{
    throw FileReadError("The " + noun + " '" + PrintableText(path) + "' " + what);
}

[[noreturn]] void Unreadable(const std::string& path, const std::string& noun, int error)
{
    Refuse(path, noun, std::string("cannot be read: ") + std::strerror(error));
}

}  // namespace

std::string ReadFileBytes(const std::string& path, int64_t limit, const std::string& noun)
{
    // Without O_NONBLOCK a named pipe would hold the open until someone writes to it.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) Unreadable(path, noun, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) Unreadable(path, noun, errno);
    // A folder gets the system's text for EISDIR, because opening a folder for reading can
    // succeed.
    if (S_ISDIR(status.st_mode)) Unreadable(path, noun, EISDIR);
    if (!S_ISREG(status.st_mode)) Refuse(path, noun, "cannot be read: it is not a regular file");
    const std::string most = "; a " + noun + " may hold at most " + std::to_string(limit) + " bytes";
    if (status.st_size > limit) Refuse(path, noun, "is " + std::to_string(status.st_size) + " bytes long" + most);
    // One byte more than allowed tells a file that grew since fstat.
    std::string text(static_cast<size_t>(status.st_size) + 1, '\0');
    size_t length = 0;
    for (;;) {
        // When the buffer is full, reading stops if it is past the limit; otherwise the buffer
        // doubles, up to limit + 1. Example: limit 100, and a file reported as 10 bytes that has
        // since grown to 50. The buffer goes 11, 22, 44 and 88 bytes, and the read ends at 50.
        if (length == text.size()) {
            if (static_cast<int64_t>(length) > limit) break;
            text.resize(std::min<size_t>(text.size() * 2, static_cast<size_t>(limit) + 1));
        }
        const ssize_t got = ::read(file.get(), &text[length], text.size() - length);
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Unreadable(path, noun, errno);
        if (got == 0) break;
        length += size_t(got);
    }
    // Only a file that grew past the limit after fstat reaches this.
    if (static_cast<int64_t>(length) > limit) Refuse(path, noun, "is more than " + std::to_string(limit) + " bytes long" + most);
    text.resize(length);
    return text;
}

}  // namespace velmira
