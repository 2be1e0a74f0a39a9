/*
 * Checks BuildElementList, which reads the paths FindPaths left in the state's path table. It
 * lists the elements on them, nodes first and then links, with their rates, and marks link_taken
 * and node_used in the state. Build runs the two calls in that order. ExpectList checks the list,
 * the link count, the flags, and that CountElements on the same table agrees. The cases cover the
 * default network, edited matrices, a list that would exceed kMaxElements, and random networks.
 */
#include "model/elements.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/model/network_fixtures.h"
#include "model/paths.h"

using namespace velmira;

namespace {

struct Built {
    ModelState state;
    ElementList list{};
    int32_t count = 0;
    // link_count starts at -1, so a call that never writes it fails the check against the expected
    // count, which is never negative.
    int32_t link_count = -1;
};

Built Build(const NetworkDescription& n, int32_t start, int32_t end)
{
    Built b;
    FindPaths(b.state.path_table, start, end, n.connectivity);
    b.count = BuildElementList(b.state, n, b.link_count, b.list);
    return b;
}

struct Expected {
    std::vector<int32_t> nodes;
    std::vector<std::pair<int32_t, int32_t>> links;
};

// Nodes must come first in the given order, each with node_b 0 and its own rate jfr. Links follow,
// each with rate frtie and its flag link_taken[a][c] set, where a is always the higher node. The
// sums of all link_taken and node_used flags must equal the counts, so no element outside the list
// is flagged.
void ExpectList(const Built& b, const NetworkDescription& n, const Expected& e, const std::string& name)
{
    ASSERT_EQ(b.count, static_cast<int32_t>(e.nodes.size() + e.links.size())) << name;
    ASSERT_EQ(b.link_count, static_cast<int32_t>(e.links.size())) << name;
    int32_t i = 0;
    for (int32_t node : e.nodes) {
        const Element& el = b.list[i++];
        EXPECT_EQ(el.kind, ElementKind::Node) << name;
        EXPECT_EQ(el.node_a, node) << name << " element " << i - 1;
        EXPECT_EQ(el.node_b, 0) << name;
        EXPECT_EQ(el.rate, n.jfr[node]) << name;
    }
    for (const auto& [a, c] : e.links) {
        const Element& el = b.list[i++];
        EXPECT_EQ(el.kind, ElementKind::Link) << name;
        EXPECT_EQ(el.node_a, a) << name << " element " << i - 1;
        EXPECT_EQ(el.node_b, c) << name << " element " << i - 1;
        EXPECT_EQ(el.rate, n.frtie) << name;
        EXPECT_EQ(b.state.link_taken[a][c], 1) << name;
    }
    int32_t flags = 0;
    for (const auto& row : b.state.link_taken)
        for (int32_t f : row) flags += f;
    EXPECT_EQ(flags, b.link_count) << name;
    int32_t used = 0;
    for (int32_t f : b.state.node_used) used += f;
    EXPECT_EQ(used, static_cast<int32_t>(e.nodes.size())) << name;
    EXPECT_EQ(CountElements(b.state.path_table, n), b.count) << name;
}

TEST(BuildElementList, DefaultNetworkFrom0To8)
{
    const NetworkDescription n = DefaultNetwork();
    // Node 7 comes after 8 and 9, so the node order is not the numeric one. The links run by
    // higher node and then lower node.
    ExpectList(Build(n, 0, 8), n,
               {{0, 1, 2, 3, 4, 5, 6, 8, 9, 7},
                {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {4, 3}, {5, 4}, {6, 1}, {6, 2}, {6, 3}, {6, 5}, {7, 0}, {7, 1},
                 {8, 6}, {8, 7}, {9, 3}, {9, 5}, {9, 8}}},
               "default");
}

TEST(BuildElementList, CasesFromEditedNetworks)
{
    struct Case {
        const char* name;
        NetworkDescription network;
        int32_t start, end;
        Expected expected;
    };
    NetworkDescription only_2_to_5 = EmptyNetwork();
    Link(only_2_to_5, 2, 5);
    NetworkDescription without_9 = DefaultNetwork();
    // Clearing the arcs 3-9 and 5-9 in both directions leaves node 9 on no path, so it and its
    // three links drop out and 21 paths remain.
    without_9.connectivity[3][9] = without_9.connectivity[9][3] = 0;
    without_9.connectivity[5][9] = without_9.connectivity[9][5] = 0;
    NetworkDescription one_way_1_0 = DefaultNetwork();
    // Only entry [1][0] is cleared. The arc 0 -> 1 still carries paths, 67 of them, but the link
    // 1-0 is no longer listed.
    one_way_1_0.connectivity[1][0] = 0;
    NetworkDescription twos = DefaultNetwork();
    twos.connectivity[7][0] = 2;  // the lower-triangle entry decides, and only a 1 counts

    const std::vector<std::pair<int32_t, int32_t>> default_links = {
        {1, 0}, {2, 1}, {3, 2}, {4, 0}, {4, 3}, {5, 4}, {6, 1}, {6, 2}, {6, 3},
        {6, 5}, {7, 0}, {7, 1}, {8, 6}, {8, 7}, {9, 3}, {9, 5}, {9, 8}};
    // without copies the default link list and erases one pair. The pair must be present, because
    // erase on end() is undefined.
    auto without = [&](std::pair<int32_t, int32_t> gone) {
        auto links = default_links;
        links.erase(std::find(links.begin(), links.end(), gone));
        return links;
    };
    const Case cases[] = {
        {"only 2 to 5", only_2_to_5, 2, 5, {{2, 5}, {{5, 2}}}},
        {"start equals end", DefaultNetwork(), 4, 4, {{}, {}}},
        {"no connection", EmptyNetwork(), 0, 8, {{}, {}}},
        {"node 9 off the paths", without_9, 0, 8,
         {{0, 1, 2, 3, 4, 5, 6, 8, 7},
          {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {4, 3}, {5, 4}, {6, 1}, {6, 2}, {6, 3}, {6, 5}, {7, 0}, {7, 1}, {8, 6}, {8, 7}}}},
        {"entry [1][0] cleared", one_way_1_0, 0, 8, {{0, 1, 2, 3, 4, 5, 6, 8, 9, 7}, without({1, 0})}},
        {"entry [7][0] is 2", twos, 0, 8, {{0, 1, 2, 3, 4, 5, 6, 8, 9, 7}, without({7, 0})}},
    };
    for (const Case& c : cases) {
        const Built b = Build(c.network, c.start, c.end);
        ExpectList(b, c.network, c.expected, c.name);
    }
    EXPECT_EQ(PathCount(Build(without_9, 0, 8).state.path_table), 21);
    EXPECT_EQ(PathCount(Build(one_way_1_0, 0, 8).state.path_table), 67);
}

// OnePathManyLinks gives a single path whose elements count 55, above kMaxElements. The returned
// count must stop at kMaxElements, and the guard entries placed after the Built in the same struct
// must keep their marker 12345.
TEST(BuildElementList, NeverWritesPastFortyFiveElements)
{
    const NetworkDescription n = OnePathManyLinks();
    struct {
        Built b;
        Element guard[4];
    } guarded{};
    for (Element& g : guarded.guard) g.node_a = 12345;
    FindPaths(guarded.b.state.path_table, 0, 9, n.connectivity);
    ASSERT_EQ(PathCount(guarded.b.state.path_table), 1);
    EXPECT_EQ(CountElements(guarded.b.state.path_table, n), 55);
    guarded.b.count = BuildElementList(guarded.b.state, n, guarded.b.link_count, guarded.b.list);
    EXPECT_EQ(guarded.b.count, kMaxElements);
    for (const Element& g : guarded.guard) EXPECT_EQ(g.node_a, 12345);
}

TEST(CountElements, AgreesWithTheBuiltListOnRandomNetworks)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const NetworkDescription n = RandomNetwork(rng, 0.2);
        // Start and end are drawn independently and may be equal. The count from CountElements is
        // capped at kMaxElements before it is compared with the built list.
        Built b = Build(n, rng() % kNodeCount, rng() % kNodeCount);
        const int32_t counted = CountElements(b.state.path_table, n);
        EXPECT_EQ(counted > kMaxElements ? kMaxElements : counted, b.count) << i;
    }
}

}  // namespace
