// The one file writer: what a replaced file's permission bits become, how
// symbolic links are followed, dangling ones and loops included, what each
// kind of output is given (a file replaced, a device, pipe or socket written
// in place, standard output written through), what a killed writer leaves,
// and the error a writer throws when the file cannot be replaced.
#include "files/atomic_file.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmira;

namespace {

class AtomicFile : public ScratchFolder {
protected:
    mode_t ModeOf(const std::string& path) const
    {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }
};

TEST_F(AtomicFile, KeepsTheOldPermissionsButNeverSetuidOrSetgid)
{
    struct Case {
        mode_t old_mode;
        mode_t expected;
    };
    const Case cases[] = {
        {0640, 0640}, {0600, 0600}, {0755, 0755}, {04755, 0755}, {02750, 0750}, {06711, 0711}, {01644, 0644},
    };
    for (const Case& c : cases) {
        const std::string path = Path("old.csv");
        Put(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.old_mode), 0);
        ASSERT_EQ(ReplaceFile(path, "new"), "");
        EXPECT_EQ(Contents(path), "new");
        EXPECT_EQ(ModeOf(path), c.expected) << std::oct << "old mode " << c.old_mode;
    }
}

TEST_F(AtomicFile, NewFilesGetTheUsualModeUnderTheUmask)
{
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(027), mode_t(077)}) {
        ::umask(mask);
        const std::string path = Path("new" + std::to_string(mask) + ".png");
        ASSERT_EQ(ReplaceFile(path, "picture"), "");
        EXPECT_EQ(ModeOf(path), 0644 & ~mask) << std::oct << "umask " << mask;
        // The writer reads the umask and leaves it as it was.
        EXPECT_EQ(::umask(mask), mask);
    }
    ::umask(saved);
}

TEST_F(AtomicFile, WritesThroughSymbolicLinksAndKeepsThem)
{
    std::filesystem::create_directory(Path("data"));
    Put(Path("data/target.json"), "old");
    ::chmod(Path("data/target.json").c_str(), 0640);
    ASSERT_EQ(::symlink("data/target.json", Path("link.json").c_str()), 0);
    ASSERT_EQ(::symlink("../link.json", Path("data/second.json").c_str()), 0);  // a chain, relative to its folder

    ASSERT_EQ(ReplaceFile(Path("data/second.json"), "through two links"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("data/second.json")));
    EXPECT_EQ(Contents(Path("data/target.json")), "through two links");
    EXPECT_EQ(ModeOf(Path("data/target.json")), 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"data", "link.json"}));
}

TEST_F(AtomicFile, ADanglingLinkGetsItsTargetCreated)
{
    const mode_t saved = ::umask(022);
    ASSERT_EQ(::symlink("later.svg", Path("picture.svg").c_str()), 0);
    ASSERT_EQ(ReplaceFile(Path("picture.svg"), "<svg/>"), "");
    ::umask(saved);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("picture.svg")));
    EXPECT_EQ(Contents(Path("later.svg")), "<svg/>");
    EXPECT_EQ(ModeOf(Path("later.svg")), 0644u);

    // A link into a folder that does not exist is refused, and nothing is made.
    ASSERT_EQ(::symlink("missing/file.svg", Path("nowhere.svg").c_str()), 0);
    EXPECT_EQ(ReplaceFile(Path("nowhere.svg"), "x"), std::strerror(ENOENT));
    EXPECT_EQ(Names(), (std::vector<std::string>{"later.svg", "nowhere.svg", "picture.svg"}));
}

TEST_F(AtomicFile, ALoopOfLinksIsRefusedAndNothingIsWritten)
{
    ASSERT_EQ(::symlink("b.json", Path("a.json").c_str()), 0);
    ASSERT_EQ(::symlink("a.json", Path("b.json").c_str()), 0);
    EXPECT_EQ(ReplaceFile(Path("a.json"), "x"), std::strerror(ELOOP));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("a.json")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.json"}));
}

// A writer's own error type, which ReplaceFileOrThrow must throw as it is made.
class WriterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TEST_F(AtomicFile, ReplaceFileOrThrowThrowsTheWritersOwnErrorWithTheSystemsReason)
{
    ASSERT_EQ(::symlink("b.json", Path("a.json").c_str()), 0);
    ASSERT_EQ(::symlink("a.json", Path("b.json").c_str()), 0);
    struct Case {
        std::string file;
        std::string reason;  // "": the file is written and no error is made
    };
    const Case cases[] = {
        {"written.csv", ""},
        {"missing/file.csv", std::strerror(ENOENT)},
        {"a.json", std::strerror(ELOOP)},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.file);
        std::vector<std::string> asked;  // the reasons the writer was asked to word
        const auto error_for = [&](const std::string& reason) {
            asked.push_back(reason);
            return WriterError("The file '" + path + "' cannot be written: " + reason);
        };
        if (c.reason.empty()) {
            EXPECT_NO_THROW(ReplaceFileOrThrow(path, "bytes", error_for)) << c.file;
            EXPECT_EQ(Contents(path), "bytes");
        } else {
            try {
                ReplaceFileOrThrow(path, "bytes", error_for);
                ADD_FAILURE() << c.file << " was written";
            } catch (const WriterError& e) {
                EXPECT_EQ(std::string(e.what()), "The file '" + path + "' cannot be written: " + c.reason);
            }
        }
        EXPECT_EQ(asked, c.reason.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reason}) << c.file;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.json", "written.csv"}));
}


// What a reader on a thread of its own got from a named pipe or a socket.
class StreamReader {
public:
    // Reads the pipe at path to its end.
    void ReadPipe(const std::string& path)
    {
        pipe_ = path;
        thread_ = std::thread([this, path] {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ReadAll(fd);
        });
    }
    // Listens at path and reads one connection to its end.
    void ReadSocket(const std::string& path)
    {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
        ASSERT_EQ(::listen(listener, 1), 0);
        thread_ = std::thread([this, listener] {
            ReadAll(::accept(listener, nullptr, nullptr));
            ::close(listener);
        });
    }
    // What the reader got; a reader still waiting for a writer that never
    // came gets an empty one, so that the test fails instead of hanging.
    std::string Got()
    {
        if (!pipe_.empty()) {
            const int release = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (release >= 0) ::close(release);
        }
        if (thread_.joinable()) thread_.join();
        return got_;
    }

private:
    void ReadAll(int fd)
    {
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) got_.append(buffer, size_t(n));
        if (fd >= 0) ::close(fd);
    }
    std::string pipe_;
    std::thread thread_;
    std::string got_;
};

bool IsCharacterDevice(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

nlink_t LinksOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_nlink : 0;
}

// Every kind of output a user may name: a file is replaced, a device, a pipe
// or a socket is written in place and stays what it was.
TEST_F(AtomicFile, WritesWhereTheNameLeadsAndReplacesOnlyFiles)
{
    StreamReader reader;
    const std::string long_name(240, 'n');
    struct Case {
        const char* kind;
        std::function<std::string()> prepare;  // makes the output; gives the name to write
        std::string reason;                    // what ReplaceFile gives
        std::function<void()> check;
    };
    const Case cases[] = {
        {"regular file",
         [&] {
             Put(Path("a.csv"), "old");
             ::chmod(Path("a.csv").c_str(), 0640);
             return Path("a.csv");
         },
         "",
         [&] {
             EXPECT_EQ(Contents(Path("a.csv")), "new");
             EXPECT_EQ(ModeOf(Path("a.csv")), 0640u);
             EXPECT_EQ(Names(), std::vector<std::string>{"a.csv"});
         }},
        {"new name", [&] { return Path("new.csv"); }, "",
         [&] { EXPECT_EQ(Contents(Path("new.csv")), "new"); }},
        {"name of 240 bytes", [&] { return Path(long_name); }, "",
         [&] { EXPECT_EQ(Names(), std::vector<std::string>{long_name}); }},
        {"symbolic link",
         [&] {
             Put(Path("data.csv"), "old");
             EXPECT_EQ(::symlink("data.csv", Path("link.csv").c_str()), 0);
             return Path("link.csv");
         },
         "",
         [&] {
             EXPECT_TRUE(std::filesystem::is_symlink(Path("link.csv")));
             EXPECT_EQ(Contents(Path("data.csv")), "new");
         }},
        {"dangling symbolic link",
         [&] {
             EXPECT_EQ(::symlink("later.csv", Path("link.csv").c_str()), 0);
             return Path("link.csv");
         },
         "",
         [&] {
             EXPECT_TRUE(std::filesystem::is_symlink(Path("link.csv")));
             EXPECT_EQ(Contents(Path("later.csv")), "new");
         }},
        // Replaced under the name given: the other name keeps the whole old file.
        {"hard link",
         [&] {
             Put(Path("a.csv"), "old");
             EXPECT_EQ(::link(Path("a.csv").c_str(), Path("b.csv").c_str()), 0);
             return Path("a.csv");
         },
         "",
         [&] {
             EXPECT_EQ(Contents(Path("a.csv")), "new");
             EXPECT_EQ(Contents(Path("b.csv")), "old");
             EXPECT_EQ(LinksOf(Path("a.csv")), 1u);
             EXPECT_EQ(LinksOf(Path("b.csv")), 1u);
         }},
        {"/dev/null", [] { return std::string("/dev/null"); }, "",
         [] { EXPECT_TRUE(IsCharacterDevice("/dev/null")); }},
        {"symbolic link to /dev/null",
         [&] {
             EXPECT_EQ(::symlink("/dev/null", Path("null.csv").c_str()), 0);
             return Path("null.csv");
         },
         "",
         [&] {
             EXPECT_TRUE(IsCharacterDevice("/dev/null"));
             EXPECT_TRUE(std::filesystem::is_symlink(Path("null.csv")));
             EXPECT_EQ(Names(), std::vector<std::string>{"null.csv"});
         }},
        // A device is written in place, so a full disk's error reaches the caller.
        {"/dev/full", [] { return std::string("/dev/full"); }, std::strerror(ENOSPC),
         [] { EXPECT_TRUE(IsCharacterDevice("/dev/full")); }},
        {"named pipe",
         [&] {
             EXPECT_EQ(::mkfifo(Path("pipe.csv").c_str(), 0600), 0);
             reader.ReadPipe(Path("pipe.csv"));
             return Path("pipe.csv");
         },
         "",
         [&] {
             EXPECT_EQ(reader.Got(), "new");
             EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe.csv")));
             EXPECT_EQ(Names(), std::vector<std::string>{"pipe.csv"});
         }},
        {"socket",
         [&] {
             reader.ReadSocket(Path("socket"));
             return Path("socket");
         },
         "",
         [&] {
             EXPECT_EQ(reader.Got(), "new");
             EXPECT_TRUE(std::filesystem::is_socket(Path("socket")));
         }},
        {"folder",
         [&] {
             std::filesystem::create_directory(Path("folder.csv"));
             return Path("folder.csv");
         },
         std::strerror(EISDIR), [&] { EXPECT_TRUE(std::filesystem::is_empty(Path("folder.csv"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reader = StreamReader();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        const mode_t saved = ::umask(022);
        EXPECT_EQ(ReplaceFile(c.prepare(), "new"), c.reason);
        ::umask(saved);
        c.check();
        reader.Got();
    }
}

// The descriptors of the process are written through, at their offset: a
// report already on standard output stays, and the output follows it.
TEST_F(AtomicFile, WritesStandardOutputAndOtherDescriptorsThroughThemselves)
{
    for (const std::string name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1"}) {
        SCOPED_TRACE(name);
        const std::string file = Path("stdout.txt");
        const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        ASSERT_EQ(::write(out, "report\n", 7), 7);
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::close(out);
        const std::string first = ReplaceFile(name, "one,");
        const std::string second = ReplaceFile(name, "two");
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        EXPECT_EQ(first, "");
        EXPECT_EQ(second, "");
        EXPECT_EQ(Contents(file), "report\none,two");
    }

    // Another descriptor by its number, here a pipe's end (as bash's >(...) gives).
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(ReplaceFile("/dev/fd/" + std::to_string(ends[1]), "through the pipe"), "");
    ::close(ends[1]);
    char got[64] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got - 1), 16);
    ::close(ends[0]);
    EXPECT_STREQ(got, "through the pipe");
    EXPECT_EQ(ReplaceFile("/dev/fd/" + std::to_string(ends[1]), "closed"), std::strerror(EBADF));
}

// A reader that goes away is an error of the write, not the end of the process.
TEST_F(AtomicFile, APipeWhoseReaderIsGoneGivesAnErrorNotSigpipe)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    EXPECT_EQ(ReplaceFile("/dev/fd/" + std::to_string(ends[1]), "nobody reads"), std::strerror(EPIPE));
    ::close(ends[1]);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// Root writes into a read-only folder all the same: the write runs as nobody then.
TEST_F(AtomicFile, AReadOnlyFolderIsRefusedAndKeepsTheFile)
{
    std::filesystem::create_directory(Path("ro"));
    Put(Path("ro/a.csv"), "old");
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        std::string reason = "cannot run as another user";
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0))
            reason = ReplaceFile(Path("ro/a.csv"), "new");
        const ssize_t wrote = ::write(ends[1], reason.data(), reason.size());
        ::_exit(wrote == static_cast<ssize_t>(reason.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, size_t(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(Path("ro").c_str(), 0755);
    if (reason == "cannot run as another user") GTEST_SKIP() << reason;
    EXPECT_EQ(reason, std::strerror(EACCES));
    EXPECT_EQ(Contents(Path("ro/a.csv")), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("ro")), {}), 1);
}

// A process that has ended, reaped: its id names no process.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The temporary files of writers that are gone are removed by the next write
// of their file; a writer at work, and every other name, are left alone.
TEST_F(AtomicFile, TheNextWriteRemovesTheTemporaryFilesOfWritersThatAreGone)
{
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t alive = ::fork();
    if (alive == 0) {
        ::close(hold[1]);
        char byte;
        while (::read(hold[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(hold[0]);
    const std::string gone = std::to_string(EndedProcess()), working = std::to_string(alive),
                      self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".out.csv.velmira-" + gone + "-aZ09xY", true},
        {".out.csv.velmira-" + working + "-aZ09xY", false},  // its writer is still at work
        {".out.csv.velmira-" + self + "-aZ09xY", false},     // another thread's write
        {".other.csv.velmira-" + gone + "-aZ09xY", false},   // another file's
        {".out.csv.velmira-" + gone + "-aZ09x", false},
        {".out.csv.velmira-" + gone + "x-aZ09xY", false},
        {".out.csv.velmira--aZ09xY", false},
        {"out.csv.velmira-" + gone + "-aZ09xY", false},
        {"out.csv.aZ09xY", false},
    };
    for (const Case& c : cases) Put(Path(c.name), "left");
    EXPECT_EQ(ReplaceFile(Path("out.csv"), "new"), "");
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(Path(c.name)), !c.removed) << c.name;
    EXPECT_EQ(Contents(Path("out.csv")), "new");
    ::close(hold[1]);
    ::waitpid(alive, nullptr, 0);
}

// A writer killed at any moment of a write leaves the old file or the whole
// new one, and no temporary file once the file is written again.
TEST_F(AtomicFile, AKillAtAnyMomentLeavesNoTemporaryAfterTheNextWrite)
{
    std::string big(8 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 23);
    for (const TemporaryFile how : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
        int leftovers_seen = 0;
        for (const int pause_us : {0, 500, 2000, 5000, 10000, 20000, 40000}) {
            SCOPED_TRACE("named " + std::to_string(how == TemporaryFile::Named) + ", kill " +
                         std::to_string(pause_us) + " us into a write");
            const std::string path = Path("big.csv");
            Put(path, "old");
            int started[2];
            ASSERT_EQ(::pipe(started), 0);
            const pid_t writer = ::fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) {
                ::close(started[0]);
                for (;;)
                    if (::write(started[1], "w", 1) != 1 || !ReplaceFile(path, big, how).empty()) ::_exit(1);
            }
            ::close(started[1]);
            char byte;
            ASSERT_EQ(::read(started[0], &byte, 1), 1);
            ::usleep(useconds_t(pause_us));
            ::kill(writer, SIGKILL);
            int status = 0;
            ::waitpid(writer, &status, 0);
            ::close(started[0]);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before the kill";
            const std::string contents = Contents(path);
            EXPECT_TRUE(contents == "old" || contents == big) << contents.size() << " bytes";
            leftovers_seen += Names().size() > 1;
            ASSERT_EQ(ReplaceFile(path, "after", how), "");
            EXPECT_EQ(Names(), std::vector<std::string>{"big.csv"});
            EXPECT_EQ(Contents(path), "after");
        }
        // A named temporary lives through nearly all of a write, so some kill finds one.
        if (how == TemporaryFile::Named) {
            EXPECT_GT(leftovers_seen, 0);
        }
    }
}

}  // namespace
