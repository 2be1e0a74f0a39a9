#include "files/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/descriptor.h"

namespace velmira {

namespace {

// The file a save replaces: the target of a symbolic link rather than the link.
std::string FileToReplace(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;  // a dangling link: replaced by the file itself
    const std::string target = resolved;
    std::free(resolved);
    return target;
}

// The permission bits of the file being replaced, or those of a new file.
mode_t ModeFor(const std::string& target)
{
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
    // The umask can only be read by setting it; nothing else in the program
    // creates files at the same moment.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote == 0) errno = ENOSPC;  // no progress and no reason: a full disk
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced costs only that.
void SyncFolderOf(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string ReplaceFile(const std::string& path, const std::string& text)
{
    const std::string target = FileToReplace(path);
    const mode_t mode = ModeFor(target);

    std::vector<char> temporary(target.begin(), target.end());
    for (char c : std::string(".XXXXXX")) temporary.push_back(c);
    temporary.push_back('\0');
    Descriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) return std::strerror(errno);

    const bool written = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), text) && ::fsync(file.get()) == 0 &&
                         file.Close() == 0 && ::rename(temporary.data(), target.c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(temporary.data());
        return std::strerror(error);
    }
    SyncFolderOf(target);
    return std::string();
}

}  // namespace velmira
