// The one file writer: what a replaced file's permission bits become, and how
// symbolic links are followed, dangling ones and loops included.
#include "files/atomic_file.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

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

}  // namespace
