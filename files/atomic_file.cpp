#include "files/atomic_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "files/descriptor.h"
#include "files/output_target.h"

namespace velmira {

namespace {

// Room for ".", ".velmira-", a process id and "-XXXXXX" within a name's 255 bytes.
constexpr size_t kNameInTemporary = 200;
constexpr int kNameTries = 100;  // random names tried before EEXIST is the answer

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

// While it lives, a write to a pipe or socket whose reader is gone fails with
// EPIPE in this thread instead of ending the process: SIGPIPE is blocked in
// this thread only, and one it raised is taken before the mask is restored.
class BrokenPipeAsError {
public:
    BrokenPipeAsError()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        already_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;
    ~BrokenPipeAsError()
    {
        const int error = errno;
        if (!already_pending_) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        errno = error;
    }

private:
    sigset_t pipe_;
    sigset_t old_;
    bool already_pending_ = false;
};

// A socket's name is connected to, not opened.
int OpenStream(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

std::string Reason(int error) { return std::strerror(error); }

std::string WriteStream(const std::string& path, const std::string& bytes)
{
    const BrokenPipeAsError quiet;
    Descriptor stream(OpenStream(path));
    if (stream.get() < 0 || !WriteAll(stream.get(), bytes) || stream.Close() != 0) return Reason(errno);
    return std::string();
}

std::string WriteDescriptor(int fd, const std::string& bytes)
{
    const BrokenPipeAsError quiet;
    return WriteAll(fd, bytes) ? std::string() : Reason(errno);
}

// The start of the names a writer of name gives its temporary files.
std::string TemporaryPrefix(const std::string& name) { return "." + name.substr(0, kNameInTemporary) + ".velmira-"; }

std::string TemporaryName(const std::string& name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const unsigned long mix = static_cast<unsigned long>(std::clock()) ^ reinterpret_cast<uintptr_t>(&random);
        for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (8 * i));
    }
    std::string suffix;
    for (unsigned char r : random) suffix += kLetters[r % (sizeof kLetters - 1)];
    return TemporaryPrefix(name) + std::to_string(::getpid()) + "-" + suffix;
}

// The process that made a temporary file of ours, from its name, or 0.
pid_t MakerOf(const std::string& entry, const std::string& prefix)
{
    if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const size_t dash = entry.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash > prefix.size() + 9 ||
        entry.size() != dash + 7 || entry.find_first_not_of("0123456789", prefix.size()) != dash)
        return 0;
    return static_cast<pid_t>(std::stol(entry.substr(prefix.size(), dash - prefix.size())));
}

// Removes the temporary files a killed writer of name left in the folder: a
// process of another user still counts as alive, and this process's own
// files are another thread's writes in progress.
void RemoveLeftovers(int folder, const std::string& folder_path, const std::string& name)
{
    DIR* listing = ::opendir(folder_path.c_str());
    if (listing == nullptr) return;
    const std::string prefix = TemporaryPrefix(name);
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t maker = MakerOf(entry->d_name, prefix);
        if (maker <= 0 || maker == ::getpid()) continue;
        if (::kill(maker, 0) != 0 && errno == ESRCH) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

bool FillAndSync(int fd, mode_t mode, const std::string& bytes)
{
    return ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
}

// A file that file systems without unnamed files cannot make: Named is tried then.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Makes the new file under a temporary name in the folder, unnamed while it is
// written: sets temporary to that name and returns true; on failure leaves
// nothing and errno set. unsupported: the file system has no unnamed files (or
// /proc is not there to name one), and a named file is to be tried.
bool MakeUnnamed(int folder, const std::string& name, mode_t mode, const std::string& bytes, std::string& temporary,
                 bool& unsupported)
{
    Descriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        unsupported = NoUnnamedFiles(errno);
        return false;
    }
    if (!FillAndSync(file.get(), mode, bytes)) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    bool linked = false;
    for (int tries = 0; tries < kNameTries && !linked; ++tries) {
        temporary = TemporaryName(name);
        linked = ::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (!linked && errno != EEXIST) {
            unsupported = errno == ENOENT;
            return false;
        }
    }
    if (!linked) return false;  // errno is EEXIST
    if (file.Close() == 0) return true;
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    errno = error;
    return false;
}

// The same with a name from the start, for file systems without unnamed files.
bool MakeNamed(int folder, const std::string& name, mode_t mode, const std::string& bytes, std::string& temporary)
{
    int fd = -1;
    for (int tries = 0; tries < kNameTries && fd < 0; ++tries) {
        temporary = TemporaryName(name);
        fd = ::openat(folder, temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;  // errno is EEXIST
    Descriptor file(fd);
    if (FillAndSync(file.get(), mode, bytes) && file.Close() == 0) return true;
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    errno = error;
    return false;
}

// The folder a file is replaced in; one that may be written but not listed
// is only opened as a path (no leftovers removed, no sync).
int OpenFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::string ReplaceRegular(const std::string& target, const std::string& bytes, TemporaryFile how)
{
    const std::string folder_path = FolderOf(target), name = NameOf(target);
    Descriptor folder(OpenFolder(folder_path));
    if (folder.get() < 0) return Reason(errno);
    RemoveLeftovers(folder.get(), folder_path, name);
    const mode_t mode = ModeFor(target);

    std::string temporary;
    bool unsupported = how == TemporaryFile::Named;
    bool made = !unsupported && MakeUnnamed(folder.get(), name, mode, bytes, temporary, unsupported);
    if (!made && unsupported) made = MakeNamed(folder.get(), name, mode, bytes, temporary);
    if (!made) return Reason(errno);
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return Reason(error);
    }
    ::fsync(folder.get());  // makes the rename durable; a folder that cannot be synced costs only that
    return std::string();
}

}  // namespace

std::string ReplaceFile(const std::string& path, const std::string& bytes, TemporaryFile temporary)
{
    const OutputTarget target = OutputTargetOf(path);
    if (target.error != 0) return Reason(target.error);
    switch (target.kind) {
    case OutputKind::Descriptor: return WriteDescriptor(target.descriptor, bytes);
    case OutputKind::Stream: return WriteStream(target.path, bytes);
    case OutputKind::File: break;
    }
    return ReplaceRegular(target.path, bytes, temporary);
}

}  // namespace velmira
