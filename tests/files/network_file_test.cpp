/*
 * Checks how a fixed-size network travels between a NetworkDescription and its JSON text, which
 * holds a square integer matrix under "connectivity", one rate per node under "node_rates" and one
 * "link_rate". ParseNetwork turns text into a description, or throws a NetworkFileError whose
 * message quotes the file name and the field at fault. ReadNetworkFile also refuses files by size
 * and kind. WriteNetworkFile stores exactly what NetworkText produces, refuses non-finite rates,
 * and keeps the old file and its mode, links and folder as they were when a save fails. The tests
 * on disk use the ScratchFolder helpers Path, Put, Contents and Names.
 */
#include "files/network_file.h"
#include "tests/files/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmira;

namespace {

using ::testing::HasSubstr;

// This text of the matrix and of the node rates, with "2e-07" as the link rate, parses to
// DefaultNetwork, as the first test shows; the other tests edit copies of it by position.
const char* kRows =
    "[[0,1,0,0,1,0,0,1,0,0],[1,0,1,0,0,0,1,1,0,0],[0,1,0,1,0,0,1,0,0,0],[0,0,1,0,1,0,1,0,0,1],"
    "[1,0,0,1,0,1,0,0,0,0],[0,0,0,0,1,0,1,0,0,1],[0,1,1,1,0,1,0,0,1,0],[1,1,0,0,0,0,0,0,1,0],"
    "[0,0,0,0,0,0,1,1,0,1],[0,0,0,1,0,1,0,0,1,0]]";
const char* kRates =
    "[6.77718e-05,6.64203e-05,7.14221e-05,7.27992e-05,8.6483e-05,6.0123e-05,8.45783e-05,5.78592e-05,"
    "6.51966e-05,3.72877e-05]";

// The pieces are pasted in verbatim, so broken or hostile text reaches the parser unchanged; extra
// goes just before the closing brace and so must begin with a comma, as ", \"colour\": 1" does.
std::string File(const std::string& rows, const std::string& rates, const std::string& link, const std::string& extra = "")
{
    return "{\"connectivity\": " + rows + ", \"node_rates\": " + rates + ", \"link_rate\": " + link + extra + "}";
}

TEST(NetworkFile, TheBuiltInNetworkReadsBackExactly)
{
    // The rates are compared with EXPECT_EQ, so a short text such as "6.77718e-05" must parse to
    // the very double that DefaultNetwork holds, not merely to a close one.
    const NetworkDescription n = ParseNetwork(File(kRows, kRates, "2e-07"), "default.json");
    const NetworkDescription d = DefaultNetwork();
    for (int u = 0; u < kNodeCount; ++u)
        for (int v = 0; v < kNodeCount; ++v) EXPECT_EQ(n.connectivity[u][v], d.connectivity[u][v]);
    for (int i = 0; i < kNodeCount; ++i) EXPECT_EQ(n.jfr[i], d.jfr[i]);
    EXPECT_EQ(n.frtie, d.frtie);
}

TEST(NetworkFile, AcceptsAnyIntegerEntryAndNumbersOfEitherKind)
{
    std::string rows = kRows;
    // This replaces the first 10 characters of row 0, "[0,1,0,0,1", so the row reads
    // [2,-1,999999,0,1,0,0,1,0,0] and still has 10 entries.
    rows.replace(rows.find("[0,1,0,0,1"), 10, "[2,-1,999999,0,1");
    // JSON integers such as 1 and 10 are accepted as rates and read as the doubles 1.0 and 10.0.
    const NetworkDescription n = ParseNetwork(File(rows, "[1,2,3,4,5,6,7,8,9,10]", "1"), "f.json");
    EXPECT_EQ(n.connectivity[0][0], 2);
    EXPECT_EQ(n.connectivity[0][1], -1);
    EXPECT_EQ(n.connectivity[0][2], 999999);
    EXPECT_EQ(n.jfr[9], 10.0);
    EXPECT_EQ(n.frtie, 1.0);
}

TEST(NetworkFile, RefusesMisshapenFilesNamingFileAndField)
{
    std::string nine_rows = kRows;
    // Cutting at the last ",[" and closing the bracket drops row 9 and leaves 9 rows.
    nine_rows = nine_rows.substr(0, nine_rows.rfind(",[")) + "]";
    std::string short_row = kRows;
    // The 21 characters are all of row 9 (10 digits, 9 commas, 2 brackets), and this row text
    // first occurs at row 9, so the message must name connectivity[9].
    short_row.replace(short_row.find("[0,0,0,1,0,1,0,0,1,0]"), 21, "[0,0,0,1,0,1,0,0,1]");
    std::string string_entry = kRows;
    // Position 1 is just after the outer bracket, so each replace(1, 21, ...) swaps out row 0 as a
    // whole.
    string_entry.replace(1, 21, "[\"0\",1,0,0,1,0,0,1,0,0]");
    std::string fraction = kRows;
    fraction.replace(1, 21, "[0.5,1,0,0,1,0,0,1,0,0]");
    std::string too_big = kRows;
    // 4294967296 is 2 to the 32nd power, beyond any 32-bit integer.
    too_big.replace(1, 21, "[4294967296,1,0,0,1,0,0,1,0,0]");
    const struct {
        const char* name;
        std::string text;
        std::vector<const char*> parts;
    } cases[] = {
        {"empty", "", {"'bad.json'", "not valid JSON"}},
        {"not JSON", "connectivity: yes", {"not valid JSON"}},
        {"an array", "[1, 2]", {"one JSON object"}},
        {"missing field", "{\"connectivity\": " + std::string(kRows) + ", \"node_rates\": " + kRates + "}", {"no field \"link_rate\""}},
        {"unknown field", File(kRows, kRates, "2e-07", ", \"colour\": 1"), {"unknown field \"colour\""}},
        {"9 rows", File(nine_rows, kRates, "2e-07"), {"\"connectivity\"", "10 rows, not 9"}},
        {"short row", File(short_row, kRates, "2e-07"), {"\"connectivity[9]\"", "10 integers, not 9"}},
        {"string entry", File(string_entry, kRates, "2e-07"), {"\"connectivity[0][0]\"", "\"0\" is not a 32-bit integer"}},
        {"fraction", File(fraction, kRates, "2e-07"), {"\"connectivity[0][0]\"", "0.5 is not a 32-bit integer"}},
        {"beyond 32 bits", File(too_big, kRates, "2e-07"), {"connectivity[0][0]", "4294967296"}},
        {"rates not an array", File(kRows, "5", "2e-07"), {"\"node_rates\"", "array of 10 numbers"}},
        {"string rate", File(kRows, "[1,2,3,4,\"5\",6,7,8,9,10]", "2e-07"), {"\"node_rates[4]\"", "is not a number"}},
        {"huge number", File(kRows, kRates, "1e999"), {"not valid JSON", "1e999"}},
        {"link rate text", File(kRows, kRates, "\"fast\""), {"\"link_rate\"", "is not a number"}},
    };
    // Each case must throw, and every one of its parts must appear in the message; an exception of
    // any other type escapes the loop and fails the test.
    for (const auto& c : cases) {
        try {
            ParseNetwork(c.text, "bad.json");
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const NetworkFileError& e) {
            for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.name;
        }
    }
}

TEST(NetworkFile, RefusesHostileFilesInShortMessages)
{
    // nested(n) gives n opening brackets followed by n closing ones, far past the depth of 64 that
    // the messages name.
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string mb(1 << 20, 'x');
    std::string ones = "[1";
    while (ones.size() < (1 << 20)) ones += ", 1";
    ones += "]";
    const struct {
        const char* name;
        std::string text;
        const char* part;
    } cases[] = {
        {"link rate 52000 deep", File(kRows, kRates, nested(52000)), "nests arrays and objects more than 64 deep at link_rate[0]"},
        {"a node rate deep", File(kRows, "[1, " + nested(100000) + "]", "2e-07"), "more than 64 deep at node_rates[1][0]"},
        {"a row deep", File("[" + nested(100000) + "]", kRates, "2e-07"), "more than 64 deep at connectivity[0][0]"},
        {"a field twice", File(kRows, kRates, "1e-4", ", \"link_rate\": 0"), "the key \"link_rate\" twice in the top level"},
        {"a rate a double holds only as 0", File(kRows, kRates, "1e-400"), "the number 1e-400 at link_rate"},
        {"a megabyte of unknown field", File(kRows, kRates, "2e-07", ", \"" + mb + "\": 1"),
         "unknown field \"xxxxxxxx"},
        {"a megabyte of text as a rate", File(kRows, kRates, "\"" + mb + "\""), "\"link_rate\": \"xxxx"},
        {"a megabyte array as a rate", File(kRows, kRates, ones), "\"link_rate\": [1, 1, 1"},
    };
    for (const auto& c : cases) {
        try {
            ParseNetwork(c.text, "bad.json");
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const NetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("The network file 'bad.json' ")) << c.name;
            EXPECT_THAT(e.what(), HasSubstr(c.part)) << c.name;
            // Each of these inputs is 52000 bytes or more, so a message under 300 characters shows
            // that the quoted text is cut short.
            EXPECT_LT(std::strlen(e.what()), 300u) << c.name;
        }
    }
    // 1e-320 lies below DBL_MIN but is still held as a non-zero subnormal, so it is accepted and
    // reads back exactly, unlike 1e-400, which only rounds to 0 and is refused.
    EXPECT_EQ(ParseNetwork(File(kRows, kRates, "1e-320"), "subnormal.json").frtie, 1e-320);
}

TEST(NetworkFile, RefusesFilesItCannotOrShouldNotRead)
{
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
    // exception type.
    EXPECT_THROW(
        {
            try {
                ReadNetworkFile("no/such/network.json");
            } catch (const NetworkFileError& e) {
                EXPECT_THAT(e.what(), HasSubstr("'no/such/network.json' cannot be read"));
                throw;
            }
        },
        NetworkFileError);

    // The process id in the name keeps runs going at the same time from sharing the file.
    const std::string big = testing::TempDir() + "velmira_big_network_" + std::to_string(getpid()) + ".json";
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking to one byte short of 100 MiB and writing a single byte gives a file of exactly
        // 104857600 bytes without writing the bytes in between; the block closes the stream before
        // the read.
        out.seekp(100L * 1024 * 1024 - 1);
        out.put(' ');
    }
    try {
        ReadNetworkFile(big);
        ADD_FAILURE() << "a 100 MB file was read";
    } catch (const NetworkFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("104857600 bytes long"));
    }
    std::remove(big.c_str());
}

class NetworkFileOnDisk : public ScratchFolder {};

// A byte comparison also tells -0.0 from 0.0, which operator== takes as equal, so it checks a
// round trip bit for bit.
bool SameNetwork(const NetworkDescription& a, const NetworkDescription& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Rates whose shortest text is not their 17-digit text, and the extremes of a double.
NetworkDescription AwkwardNetwork()
{
    NetworkDescription n = DefaultNetwork();
    // 0.1 + 0.2 is not 0.3, -0.0 must keep its sign, 4.9406564584124654e-324 is the smallest
    // subnormal, and 12345678901234567.0 is not held exactly and rounds to a neighbouring double.
    const double rates[kNodeCount] = {0.1 + 0.2, 1.0 / 3, -0.0, 0.0, DBL_MIN, 4.9406564584124654e-324, DBL_MAX,
                                      -1e-300, 12345678901234567.0, 1e17};
    std::memcpy(n.jfr, rates, sizeof rates);
    // One step above 2e-7 cannot be written as "2e-07" and still read back as itself.
    n.frtie = std::nextafter(2e-7, 1.0);
    n.connectivity[0][0] = INT32_MIN;
    n.connectivity[9][9] = INT32_MAX;
    n.connectivity[3][4] = -1;
    return n;
}

TEST_F(NetworkFileOnDisk, WhatIsWrittenReadsBackBitForBitInAnyLocale)
{
    const NetworkDescription networks[] = {DefaultNetwork(), AwkwardNetwork()};
    // Back to "C" however the test ends: later tests read the system's messages in English.
    const std::unique_ptr<void, void (*)(void*)> restore(this, [](void*) { std::setlocale(LC_ALL, "C"); });
    for (const char* locale : {"C", "ru_RU.UTF-8"}) {
        // A locale with a decimal comma must not leak into the file.
        if (!std::setlocale(LC_ALL, locale)) {
            std::printf("locale %s is not installed; its row is skipped\n", locale);
            continue;
        }
        for (const NetworkDescription& network : networks) {
            const std::string path = Path("net.json");
            WriteNetworkFile(path, network);
            // The file is checked twice: it must read back to the same bytes, and it must be
            // exactly NetworkText of that path.
            EXPECT_TRUE(SameNetwork(ReadNetworkFile(path), network)) << locale << "\n" << Contents(path);
            EXPECT_EQ(Contents(path), NetworkText(network, path));
        }
    }
    // net.json has been written up to four times, two networks in each installed locale, and only
    // it may be left in the folder.
    EXPECT_EQ(Names(), std::vector<std::string>{"net.json"});  // no temporary left beside it
}

TEST(NetworkText, OneMatrixRowALineAndSeventeenDigits)
{
    const std::string text = NetworkText(DefaultNetwork(), "net.json");
    // The rows after the first are indented by 19 spaces, the width of `  "connectivity": [`, so
    // that each row sits under the first.
    EXPECT_THAT(text, HasSubstr("{\n  \"connectivity\": [[0,1,0,0,1,0,0,1,0,0],\n"
                                "                   [1,0,1,0,0,0,1,1,0,0],\n"));
    EXPECT_THAT(text, HasSubstr("[0,0,0,1,0,1,0,0,1,0]],\n  \"node_rates\": [6.7771800000000001e-05, "));
    // Rates are written with 17 significant digits, so 2e-07 appears as 1.9999999999999999e-07,
    // which reads back to the same double.
    EXPECT_THAT(text, HasSubstr("\n  \"link_rate\": 1.9999999999999999e-07\n}\n"));
}

TEST_F(NetworkFileOnDisk, RefusesToWriteARateWithoutAJsonFormAndKeepsTheOldFile)
{
    const std::string path = Path("net.json");
    // The "old" content is the proof, checked at the end, that no refused write touched the file.
    Put(path, "old");
    const struct {
        int node;  // -1: the link rate
        const char* field;
        double value;
        const char* shown;
    } cases[] = {
        {0, "node_rates[0]", INFINITY, "inf"},
        {9, "node_rates[9]", -INFINITY, "-inf"},
        {-1, "link_rate", NAN, "nan"},
    };
    for (const auto& c : cases) {
        NetworkDescription n = DefaultNetwork();
        (c.node < 0 ? n.frtie : n.jfr[c.node]) = c.value;
        try {
            WriteNetworkFile(path, n);
            ADD_FAILURE() << c.field << " = " << c.value << " was written";
        } catch (const NetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'" + path + "' cannot be written: \"" + c.field + "\" is " + c.shown +
                                            "; a network file holds finite numbers only"));
        }
    }
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"net.json"});
}

TEST_F(NetworkFileOnDisk, AFailedSaveNamesTheFileAndTheReasonAndLeavesNothingBehind)
{
    const std::string old_file = Path("kept.json");
    Put(old_file, "old");
    // A directory named folder.json stands where a file is to be saved.
    mkdir(Path("folder.json").c_str(), 0755);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {Path("no/such/folder/net.json"), "No such file or directory"},
        // The new file is written in full before the rename finds a folder in its place.
        {Path("folder.json"), "Is a directory"},
        {"/proc/velmira.json", ""},
    };
    for (const auto& c : cases) {
        try {
            WriteNetworkFile(c.path, DefaultNetwork());
            ADD_FAILURE() << c.path << " was written";
        } catch (const NetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("The network file '" + c.path + "' cannot be written: " + c.reason));
        }
    }
    // The folder must still be empty, so nothing was saved inside it in place of the file.
    EXPECT_TRUE(std::filesystem::is_empty(Path("folder.json")));
    EXPECT_EQ(Contents(old_file), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder.json", "kept.json"}));
}

// A file size limit stops the write partway, as a full disk would, for root too.
TEST_F(NetworkFileOnDisk, AWriteThatFailsHalfwayKeepsTheOldFile)
{
    const std::string path = Path("net.json");
    Put(path, "old");
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with "File too large" and does not
    // end the process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // 100 bytes is less than the matrix rows alone, so the write stops partway; the hard limit is
    // left as it was.
    const rlimit small{100, old_limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        WriteNetworkFile(path, DefaultNetwork());
    } catch (const NetworkFileError& e) {
        message = e.what();
    }
    // The limit and the handler are reset straight after the write, before any check, so the rest
    // of the test and later tests run without them.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    // message stays empty if nothing was thrown, so this one check catches both a save that
    // succeeded and a wrong reason.
    EXPECT_EQ(message, "The network file '" + path + "' cannot be written: File too large");
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"net.json"});
}

TEST_F(NetworkFileOnDisk, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    const std::string path = Path("net.json");
    Put(path, "old");
    // Taking away write permission on the folder stops new files from being made in it.
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
    if (geteuid() == 0) {
        // Root writes into a read-only folder all the same; the write that
        // fails halfway above shows that a failed save keeps the old file.
        chmod(folder_.c_str(), 0755);
        GTEST_SKIP() << "running as root, which a read-only folder does not stop";
    }
    try {
        WriteNetworkFile(path, DefaultNetwork());
        ADD_FAILURE() << "saved into a read-only folder";
    } catch (const NetworkFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("'" + path + "' cannot be written: Permission denied"));
    }
    // Write permission is given back before the checks so the folder can be changed again.
    chmod(folder_.c_str(), 0755);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"net.json"});
}

TEST_F(NetworkFileOnDisk, ReplacingKeepsThePermissionBitsAndSymbolicLinks)
{
    const std::string kept = Path("private.json");
    Put(kept, "old");
    chmod(kept.c_str(), 0640);
    WriteNetworkFile(kept, DefaultNetwork());
    struct stat status {};
    ASSERT_EQ(stat(kept.c_str(), &status), 0);
    // Replacing a file that is 0640 leaves it 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // A new file is expected to get 0644 under the process's umask: 0644 with 027 masked out gives
    // 0640.
    const mode_t mask = umask(027);
    WriteNetworkFile(Path("new.json"), DefaultNetwork());
    umask(mask);
    ASSERT_EQ(stat(Path("new.json").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);  // 0644 under the umask 027

    // The relative target resolves inside the folder; a save through link.json must leave the link
    // in place and change private.json, which is then read directly.
    ASSERT_EQ(symlink("private.json", Path("link.json").c_str()), 0);
    const NetworkDescription awkward = AwkwardNetwork();
    WriteNetworkFile(Path("link.json"), awkward);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
    EXPECT_TRUE(SameNetwork(ReadNetworkFile(kept), awkward));
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.json", "new.json", "private.json"}));
}

TEST_F(NetworkFileOnDisk, ReadsOnlyRegularFilesUpToOneMebibyte)
{
    const std::string network = File(kRows, kRates, "2e-07");
    // Padding with spaces makes full.json exactly kMaxNetworkFileBytes long, which is still
    // accepted; over.json is one byte longer.
    Put(Path("full.json"), network + std::string(kMaxNetworkFileBytes - network.size(), ' '));
    EXPECT_TRUE(SameNetwork(ReadNetworkFile(Path("full.json")), DefaultNetwork()));
    Put(Path("over.json"), network + std::string(kMaxNetworkFileBytes + 1 - network.size(), ' '));
    mkdir(Path("folder.json").c_str(), 0755);
    mkfifo(Path("pipe.json").c_str(), 0644);
    Put(Path("locked.json"), network);
    // Mode 0 takes away read permission, which stops every user but root.
    chmod(Path("locked.json").c_str(), 0);
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"over.json", "is 1048577 bytes long; a network file may hold at most 1048576 bytes"},
        {"folder.json", "cannot be read: Is a directory"},
        {"pipe.json", "cannot be read: it is not a regular file"},
        {"locked.json", "cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        // Root can read a file without read permission, so that row cannot fail for root and is
        // skipped.
        if (c.name == "locked.json" && geteuid() == 0) {
            std::printf("running as root, which reads a file without read permission; its row is skipped\n");
            continue;
        }
        try {
            ReadNetworkFile(Path(c.name));
            ADD_FAILURE() << c.name << " was read";
        } catch (const NetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("The network file '" + Path(c.name) + "' " + c.message)) << c.name;
        }
    }
}

}  // namespace
