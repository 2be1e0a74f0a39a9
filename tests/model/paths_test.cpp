/*
 * Checks FindPaths, which fills a PathTable with the simple paths from one node to another and
 * reports their count and whether the table overflowed. Each test builds a network from the shared
 * fixtures, runs it through Enumerate and reads rows back with RowPath and RowIsEmpty. Paths must
 * come in ascending lexicographic order, and every row past the count must be all -1. Hand-worked
 * networks pin exact rows, random matrices are compared with the independent ReferencePaths
 * search, and the last tests cover the table limit, repeatability and the PathCount and PathLength
 * readers.
 */
#include "model/paths.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

// Holds the table together with the result of the same call, so a test can check both after a
// single enumeration.
struct Enumerated {
    PathTable table;
    PathsFound found;
};

Enumerated Enumerate(const NetworkDescription& n, int32_t start, int32_t end)
{
    Enumerated e;
    e.found = FindPaths(e.table, start, end, n.connectivity);
    return e;
}

TEST(FindPaths, SmallNetworkGivesItsFourPathsInOrder)
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 0, 2);
    Link(n, 1, 2);
    Link(n, 1, 3);
    Link(n, 2, 3);
    // The links are symmetric, and neighbours are tried in ascending node order: from 0 the search
    // goes through 1 before 2, and from 1 through 2 before 3, which gives the four rows in this
    // order.
    const Enumerated s = Enumerate(n, 0, 3);
    EXPECT_EQ(s.found.count, 4);
    EXPECT_EQ(RowPath(s.table, 0), (Path{0, 1, 2, 3}));
    EXPECT_EQ(RowPath(s.table, 1), (Path{0, 1, 3}));
    EXPECT_EQ(RowPath(s.table, 2), (Path{0, 2, 1, 3}));
    EXPECT_EQ(RowPath(s.table, 3), (Path{0, 2, 3}));
    // Every row past the last path must read as empty, that is all -1.
    for (int32_t r = 4; r < kPathRows; ++r) EXPECT_TRUE(RowIsEmpty(s.table, r)) << r;
}

TEST(FindPaths, DefaultNetworkFrom0To8)
{
    const Enumerated s = Enumerate(DefaultNetwork(), 0, 8);
    // ASSERT rather than EXPECT, because the row checks below read up to row 66 and would only add
    // noise after a wrong count.
    ASSERT_EQ(s.found.count, 67);
    // A sample of rows: the first five; rows 17 and 18, which end the paths through 1 with its
    // neighbours 6 and 7; row 19, where the paths through 4 begin; and the last three, ending with
    // the shortest path 0 7 8.
    const std::map<int32_t, Path> rows = {
        {0, {0, 1, 2, 3, 4, 5, 6, 8}},  {1, {0, 1, 2, 3, 4, 5, 9, 8}},
        {2, {0, 1, 2, 3, 6, 5, 9, 8}},  {3, {0, 1, 2, 3, 6, 8}},
        {4, {0, 1, 2, 3, 9, 5, 6, 8}},  {17, {0, 1, 6, 8}},
        {18, {0, 1, 7, 8}},             {19, {0, 4, 3, 2, 1, 6, 5, 9, 8}},
        {30, {0, 4, 3, 9, 5, 6, 2, 1, 7, 8}}, {64, {0, 7, 1, 6, 5, 9, 8}},
        {65, {0, 7, 1, 6, 8}},          {66, {0, 7, 8}},
    };
    for (const auto& [r, path] : rows) EXPECT_EQ(RowPath(s.table, r), path) << "row " << r;
    for (int32_t r = 67; r < kPathRows; ++r) EXPECT_TRUE(RowIsEmpty(s.table, r)) << r;

    // Histogram of path lengths in nodes, for example one 3-node path and six 10-node paths that
    // visit every node. The counts add up to 67.
    std::map<size_t, int> lengths;
    for (int32_t r = 0; r < 67; ++r) ++lengths[RowPath(s.table, r).size()];
    const std::map<size_t, int> expected = {{3, 1}, {4, 2}, {5, 6}, {6, 6}, {7, 15}, {8, 15}, {9, 16}, {10, 6}};
    EXPECT_EQ(lengths, expected);
}

TEST(FindPaths, DefaultNetworkHasAtMost77PathsBetweenAnyTwoNodes)
{
    // Scans all 100 ordered pairs, including those where start equals end, which give 0.
    int32_t most = 0;
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < kNodeCount; ++b) {
            most = std::max(most, Enumerate(DefaultNetwork(), a, b).found.count);
        }
    EXPECT_EQ(most, 77);
    EXPECT_EQ(Enumerate(DefaultNetwork(), 2, 5).found.count, 77);
}

TEST(FindPaths, DirectLinkComesFirstWhenItsColumnIsLowest)
{
    // In the default network node 0's neighbours are 1, 4 and 7, as the edge case that cuts them
    // shows. The one-link path therefore sorts first, and the next path begins through 4.
    const Enumerated s = Enumerate(DefaultNetwork(), 0, 1);
    EXPECT_EQ(RowPath(s.table, 0), (Path{0, 1}));
    EXPECT_EQ(RowPath(s.table, 1), (Path{0, 4, 3, 2, 1}));
}

TEST(FindPaths, EdgeCases)
{
    // Each case edits a copy of the default network, then names the endpoints and every path
    // expected, in order.
    struct Case {
        const char* name;
        std::function<void(NetworkDescription&)> edit;
        int32_t start, end;
        std::vector<Path> expected;
    };
    // Only an exact 1 is a link, and direction counts because the search reads row u, column v. A
    // self-loop is ignored, and endpoints outside 0..9 must give no paths.
    const std::vector<Case> cases = {
        {"start equals end", [](NetworkDescription&) {}, 3, 3, {}},
        {"start without neighbours", [](NetworkDescription& n) { n.connectivity[0][1] = n.connectivity[0][4] = n.connectivity[0][7] = 0; }, 0, 8, {}},
        {"end nobody points to", [](NetworkDescription& n) { for (auto& row : n.connectivity) row[8] = 0; }, 0, 8, {}},
        {"entry 2 is no link", [](NetworkDescription& n) { n = EmptyNetwork(); n.connectivity[2][5] = 2; }, 2, 5, {}},
        {"diagonal has no effect", [](NetworkDescription& n) { n = EmptyNetwork(); n.connectivity[2][2] = 1; n.connectivity[2][5] = 1; }, 2, 5, {{2, 5}}},
        {"one-way link forward", [](NetworkDescription& n) { n = EmptyNetwork(); n.connectivity[3][9] = 1; }, 3, 9, {{3, 9}}},
        {"one-way link backward", [](NetworkDescription& n) { n = EmptyNetwork(); n.connectivity[3][9] = 1; }, 9, 3, {}},
        {"start outside the network", [](NetworkDescription&) {}, 10, 3, {}},
        {"end outside the network", [](NetworkDescription&) {}, 3, -1, {}},
    };
    for (const Case& c : cases) {
        NetworkDescription n = DefaultNetwork();
        c.edit(n);
        const Enumerated s = Enumerate(n, c.start, c.end);
        ASSERT_EQ(s.found.count, static_cast<int32_t>(c.expected.size())) << c.name;
        for (size_t r = 0; r < c.expected.size(); ++r) EXPECT_EQ(RowPath(s.table, r), c.expected[r]) << c.name;
        // Also requires the row just after the last expected path to be empty, which is row 0 in
        // the cases that find nothing.
        EXPECT_TRUE(RowIsEmpty(s.table, static_cast<int32_t>(c.expected.size()))) << c.name;
    }
}

TEST(FindPaths, TenNodePathFillsItsRowAndTheNextRowFollows)
{
    NetworkDescription n = EmptyNetwork();
    // A chain of nine links. Its only path uses all ten nodes and fills row 0 with no -1
    // terminator, so a reader must stop at kNodeCount.
    for (int32_t i = 0; i + 1 < kNodeCount; ++i) Link(n, i, i + 1);
    const Enumerated s = Enumerate(n, 0, 9);
    ASSERT_EQ(s.found.count, 1);
    for (int32_t slot = 0; slot < kNodeCount; ++slot) EXPECT_EQ(s.table[0][slot], slot);
    EXPECT_TRUE(RowIsEmpty(s.table, 1));
}

TEST(FindPaths, MatchesAnIndependentEnumerationOnRandomMatrices)
{
    std::mt19937 rng(20261215);
    int overflowed = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // The link share cycles through 0.15, about 0.267, about 0.383 and 0.5 as the trial number
        // goes through 0, 1, 2 and 3 modulo 4.
        const NetworkDescription n = RandomNetwork(rng, 0.15 + 0.35 * (trial % 4) / 3.0);
        const int32_t start = rng() % kNodeCount;
        const int32_t end = rng() % kNodeCount;
        const std::vector<Path> expected = ReferencePaths(n.connectivity, start, end);
        const Enumerated s = Enumerate(n, start, end);
        const PathsFound& e = s.found;
        // FindPaths keeps only the first kMaxPaths paths in order, while the reference keeps all
        // of them. The test compares that prefix and expects overflow exactly when the reference
        // found more.
        const size_t kept = std::min<size_t>(expected.size(), kMaxPaths);
        EXPECT_EQ(e.overflow, expected.size() > kMaxPaths) << "trial " << trial;
        ASSERT_EQ(e.count, static_cast<int32_t>(kept)) << "trial " << trial;
        for (size_t r = 0; r < kept; ++r) ASSERT_EQ(RowPath(s.table, r), expected[r]) << "trial " << trial;
        for (int32_t r = static_cast<int32_t>(kept); r < kPathRows; ++r)
            ASSERT_TRUE(RowIsEmpty(s.table, r)) << "trial " << trial << " row " << r;
        overflowed += e.overflow;
    }
    EXPECT_GT(overflowed, 10);  // the dense matrices do reach the table's limit
}

TEST(FindPaths, CompleteNetworkStopsAtTheTableLimit)
{
    // From 0 to 9 the complete network has far more paths than the table holds. The count stops at
    // kMaxPaths, PathCount agrees, and the row just past the limit stays empty.
    const NetworkDescription n = CompleteNetwork();
    const Enumerated s = Enumerate(n, 0, 9);
    EXPECT_TRUE(s.found.overflow);
    EXPECT_EQ(s.found.count, kMaxPaths);
    EXPECT_EQ(PathCount(s.table), kMaxPaths);
    EXPECT_TRUE(RowIsEmpty(s.table, kMaxPaths));
}

TEST(FindPaths, RepeatedEnumerationsGiveIdenticalTables)
{
    const Enumerated a = Enumerate(DefaultNetwork(), 2, 5);
    const Enumerated b = Enumerate(DefaultNetwork(), 2, 5);
    // The whole table is compared byte for byte, unused rows included, so their contents must also
    // be the same on every call.
    EXPECT_TRUE(SameTable(a.table, b.table));
    EXPECT_EQ(a.found.count, b.found.count);
}

TEST(PathReaders, StopAtTheTableAndRowEnds)
{
    PathTable full;
    // Every row is filled with 0..9 and has no -1 anywhere, so PathCount must stop at kPathRows
    // and PathLength at kNodeCount.
    for (auto& row : full.row)
        for (int32_t s = 0; s < kNodeCount; ++s) row[s] = s;
    EXPECT_EQ(PathCount(full), kPathRows);
    EXPECT_EQ(PathLength(full[0]), kNodeCount);
    full[3][4] = 57;  // a value that is no node ends the row
    EXPECT_EQ(PathLength(full[3]), 4);
    // A -1 in the first slot ends the table: rows 8 onward are not counted although they are full.
    full[7][0] = -1;
    EXPECT_EQ(PathCount(full), 7);
}

}  // namespace
