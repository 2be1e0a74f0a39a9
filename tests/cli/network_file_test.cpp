/*
 * Tests how network description text is parsed into a NetworkDescription and how files are read.
 * ParseNetwork takes JSON text and a file name, and fills connectivity, jfr and frtie from the
 * fields "connectivity", "node_rates" and "link_rate". ReadNetworkFile reads a path and refuses
 * files it cannot open or that are too large. Every refusal throws NetworkFileError, and its
 * message names the file and the field at fault. File() assembles the text from separate pieces,
 * so each case changes just one piece of an otherwise valid file.
 */
#include "cli/network_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

using namespace velmira;

namespace {

using ::testing::HasSubstr;

// Ten rows of ten integers; with kRates and a link rate of 2e-07 this text must read back equal to
// DefaultNetwork().
const char* kRows =
    "[[0,1,0,0,1,0,0,1,0,0],[1,0,1,0,0,0,1,1,0,0],[0,1,0,1,0,0,1,0,0,0],[0,0,1,0,1,0,1,0,0,1],"
    "[1,0,0,1,0,1,0,0,0,0],[0,0,0,0,1,0,1,0,0,1],[0,1,1,1,0,1,0,0,1,0],[1,1,0,0,0,0,0,0,1,0],"
    "[0,0,0,0,0,0,1,1,0,1],[0,0,0,1,0,1,0,0,1,0]]";
const char* kRates =
    "[6.77718e-05,6.64203e-05,7.14221e-05,7.27992e-05,8.6483e-05,6.0123e-05,8.45783e-05,5.78592e-05,"
    "6.51966e-05,3.72877e-05]";

// extra goes after link_rate and before the closing brace, so it must begin with a comma to add a
// field, as the "unknown field" case does.
std::string File(const std::string& rows, const std::string& rates, const std::string& link, const std::string& extra = "")
{
    return "{\"connectivity\": " + rows + ", \"node_rates\": " + rates + ", \"link_rate\": " + link + extra + "}";
}

TEST(NetworkFile, TheBuiltInNetworkReadsBackExactly)
{
    // The doubles are compared with EXPECT_EQ, so the decimal text must parse to exactly the
    // built-in values.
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
    // find() lands on the first row, just inside the outer bracket, and replaces its first 10
    // characters; the row becomes [2,-1,999999,0,1,0,0,1,0,0], still ten entries, which shows
    // entries are not limited to 0 and 1.
    rows.replace(rows.find("[0,1,0,0,1"), 10, "[2,-1,999999,0,1");
    // Integer text for the rates and the link rate must still be read as doubles.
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
    // rfind(",[") finds where the last row starts; cutting there and closing the outer bracket
    // leaves nine rows.
    nine_rows = nine_rows.substr(0, nine_rows.rfind(",[")) + "]";
    std::string short_row = kRows;
    // That row text first occurs as the last row, so the error must name connectivity[9].
    short_row.replace(short_row.find("[0,0,0,1,0,1,0,0,1,0]"), 21, "[0,0,0,1,0,1,0,0,1]");
    std::string string_entry = kRows;
    // Position 1 skips the outer '[', and 21 characters is exactly one row: ten digits, nine
    // commas and two brackets.
    string_entry.replace(1, 21, "[\"0\",1,0,0,1,0,0,1,0,0]");
    std::string fraction = kRows;
    fraction.replace(1, 21, "[0.5,1,0,0,1,0,0,1,0,0]");
    std::string too_big = kRows;
    // 4294967296 is 2^32, which does not fit in 32 bits.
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
    // Each case must throw NetworkFileError; if another exception type is thrown, it escapes the
    // loop and fails the test.
    for (const auto& c : cases) {
        try {
            ParseNetwork(c.text, "bad.json");
            // ADD_FAILURE, unlike FAIL, lets the remaining cases run.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const NetworkFileError& e) {
            for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.name;
        }
    }
}

TEST(NetworkFile, RefusesFilesItCannotOrShouldNotRead)
{
    // The inner catch checks the message and then rethrows, so EXPECT_THROW also checks the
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

    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const std::string big = testing::TempDir() + "velmira_big_network_" + std::to_string(getpid()) + ".json";
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking to one byte short of 100 MiB and writing a single byte makes the file exactly
        // 104857600 bytes long without writing the whole length.
        out.seekp(100L * 1024 * 1024 - 1);
        out.put(' ');
    }
    try {
        ReadNetworkFile(big);
        ADD_FAILURE() << "a 100 MB file was read";
    } catch (const NetworkFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("104857600 bytes long"));
    }
    // The file is removed whether or not the read was refused.
    std::remove(big.c_str());
}

}  // namespace
