// The one file writer: what a replaced file's permission bits become, how
// symbolic links are followed, dangling ones and loops included, and the error
// a writer throws when the file cannot be replaced.
#include "files/atomic_file.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>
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

}  // namespace
