#include "files/output_target.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace velmira {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether folder is this process's list of descriptors, /proc/PID/fd or a
// thread's /proc/PID/task/TID/fd, by whichever name it was reached
// (/dev/fd, /proc/self/fd, /proc/thread-self/fd).
bool IsOwnDescriptorFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return false;
    const std::string real = resolved;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (real.compare(0, own.size(), own) != 0) return false;
    const std::string rest = real.substr(own.size());
    if (rest == "fd") return true;
    const std::string task = "task/";
    if (rest.compare(0, task.size(), task) != 0 || rest.size() < task.size() + 4) return false;
    const std::string thread = rest.substr(task.size(), rest.size() - task.size() - 3);
    return AllDigits(thread) && rest.compare(rest.size() - 3, 3, "/fd") == 0;
}

// The name a symbolic link leads to, read from its folder; "" with errno set
// where it cannot be read.
std::string LinkTarget(const std::string& link, off_t size)
{
    std::vector<char> target(static_cast<size_t>(size > 0 ? size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) >= target.size()) {  // the link grew in between
        errno = ENAMETOOLONG;
        return std::string();
    }
    const std::string next(target.data(), static_cast<size_t>(length));
    if (next.empty()) errno = ENOENT;
    if (next.empty() || next.front() == '/' || FolderOf(link) == ".") return next;
    return FolderOf(link) + "/" + next;
}

OutputTarget Failed(int error)
{
    OutputTarget target;
    target.error = error;
    return target;
}

}  // namespace

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

OutputTarget OutputTargetOf(const std::string& path)
{
    OutputTarget target;
    if (path == "-") {
        target.kind = OutputKind::Descriptor;
        target.descriptor = STDOUT_FILENO;
        return target;
    }
    std::string file = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        // Checked before the link is read: a descriptor's link names no file
        // ("pipe:[...]"), and its file, if any, is written through it.
        if (AllDigits(NameOf(file)) && IsOwnDescriptorFolder(FolderOf(file))) {
            target.kind = OutputKind::Descriptor;
            target.descriptor = std::atoi(NameOf(file).c_str());
            return target;
        }
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
            target.path = file;  // a new name, or a file to replace
            return target;
        }
        if (S_ISDIR(status.st_mode)) return Failed(EISDIR);
        if (!S_ISLNK(status.st_mode)) {
            target.kind = OutputKind::Stream;
            target.path = file;
            return target;
        }
        file = LinkTarget(file, status.st_size);
        if (file.empty()) return Failed(errno);
    }
    return Failed(ELOOP);
}

}  // namespace velmira
