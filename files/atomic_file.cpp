#include "files/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/descriptor.h"

namespace velmira {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP

// The folder part of path, "." when it has none.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save replaces: where a chain of symbolic links leads, whether or
// not a file is there yet. Sets errno and returns "" for a loop.
std::string FileToReplace(const std::string& path)
{
    std::string file = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return file;
        std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) >= target.size()) {  // the link grew in between
            errno = ENAMETOOLONG;
            return std::string();
        }
        const std::string next(target.data(), static_cast<size_t>(length));
        if (next.empty()) {
            errno = ENOENT;
            return std::string();
        }
        file = next.front() == '/' || FolderOf(file) == "." ? next : FolderOf(file) + "/" + next;
    }
    errno = ELOOP;
    return std::string();
}

// The umask, read without setting it: setting it, even back, races with
// every thread that creates a file meanwhile.
mode_t CurrentUmask()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;  // the usual one, where the kernel does not tell
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
}

// The permission bits of the file being replaced (never setuid or setgid: the
// program writes data, not programs), or those of a new file.
mode_t ModeFor(const std::string& target)
{
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 0777;
    return 0644 & ~CurrentUmask();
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
    const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string ReplaceFile(const std::string& path, const std::string& bytes)
{
    const std::string target = FileToReplace(path);
    if (target.empty()) return std::strerror(errno);
    const mode_t mode = ModeFor(target);

    std::vector<char> temporary(target.begin(), target.end());
    for (char c : std::string(".XXXXXX")) temporary.push_back(c);
    temporary.push_back('\0');
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) return std::strerror(errno);

    const bool written = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0 &&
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
