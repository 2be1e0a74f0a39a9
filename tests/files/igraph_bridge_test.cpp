// The one bridge to igraph: what igraph says reaches only the call it was said
// in, on whichever thread, and never stderr; layouts and GML reads share it.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/general_network_file.h"
#include "files/igraph_bridge.h"
#include "files/igraph_layout.h"
#include "model/network.h"

using namespace velmira;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using Edges = std::vector<std::pair<int64_t, int64_t>>;

std::string Gml(const std::string& body) { return "graph [\n" + body + "]\n"; }

// A ring of four and a chord; each node carries composite attributes named
// after the thread, so that each thread's warnings are its own.
std::string WarnedGml(size_t thread)
{
    std::string body;
    for (int n = 0; n < 4; ++n)
        body += "node [ id " + std::to_string(n) + " shape" + std::to_string(thread) + "_" + std::to_string(n) +
                " [ x 1 ] ]\n";
    for (const auto& [a, b] : Edges{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}})
        body += "edge [ source " + std::to_string(a) + " target " + std::to_string(b) + " ]\n";
    return Gml(body);
}

// igraph names the line a syntax error is on: blank lines put each thread's on a line of its own.
std::string BrokenGml(size_t thread) { return Gml(std::string(thread + 1, '\n') + "node [ id 0 ] ]\n"); }

std::string ReadError(const std::string& text)
{
    try {
        ParseGeneralNetwork(text, GeneralFormat::Gml, GeneralReadOptions{}, "broken.gml");
    } catch (const GeneralNetworkFileError& e) {
        return e.what();
    }
    return "(read without an error)";
}

// The links of the built-in ten-node network, as its picture lays them out.
Edges TenNodeLinks()
{
    const NetworkDescription network = DefaultNetwork();
    Edges links;
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < a; ++b)
            if (network.connectivity[a][b] == 1 || network.connectivity[b][a] == 1) links.emplace_back(a, b);
    return links;
}

KamadaKawaiOptions Options(int64_t nodes, int64_t iterations)
{
    KamadaKawaiOptions options;
    options.iterations = iterations;
    options.spring_constant = double(nodes);
    return options;
}

std::vector<std::pair<double, double>> Pairs(const std::vector<LayoutPoint>& points)
{
    std::vector<std::pair<double, double>> pairs;
    for (const LayoutPoint& p : points) pairs.emplace_back(p.x, p.y);
    return pairs;
}

double Distance(const LayoutPoint& a, const LayoutPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TEST(IgraphBridge, ASecondCallOnOneThreadIsRefusedRatherThanWaitingForever)
{
    {
        const IgraphCall outer;
        EXPECT_THROW(IgraphCall{}, std::logic_error);
    }
    // The refused call took no turn it would keep: the thread can call again.
    EXPECT_NO_THROW(KamadaKawaiLayout(3, Edges{{0, 1}}, Options(3, 10)));
}

TEST(IgraphBridge, KeepsTheFirstWarningsAndCountsTheRest)
{
    // igraph warns once for each composite attribute it passes over.
    for (const size_t distinct : {size_t(1), kMostIgraphWarnings, kMostIgraphWarnings + 1, kMostIgraphWarnings + 5}) {
        std::string attributes;
        for (size_t a = 0; a < distinct; ++a) attributes += " extra" + std::to_string(a) + " [ x 1 ]";
        const GeneralNetwork n = ParseGeneralNetwork(Gml("node [ id 0" + attributes + " ]\n"), GeneralFormat::Gml,
                                                     GeneralReadOptions{}, "w.gml");
        const size_t kept = std::min(distinct, kMostIgraphWarnings);
        ASSERT_EQ(n.notes.size(), kept + (distinct > kept ? 1 : 0)) << distinct;
        for (size_t a = 0; a < kept; ++a) {
            EXPECT_THAT(n.notes[a], StartsWith("igraph warned: ")) << distinct;
            EXPECT_THAT(n.notes[a], HasSubstr("'extra" + std::to_string(a) + "'")) << distinct;
        }
        if (distinct > kept) {
            EXPECT_EQ(n.notes.back(), "igraph gave " + std::to_string(distinct - kept) + " more warnings") << distinct;
        }
    }
}

TEST(IgraphLayout, RefusesWhatIgraphWouldRefuseOrQuietlyChange)
{
    struct Case {
        const char* label;
        int64_t nodes;
        Edges edges;
        int64_t iterations;
        std::vector<LayoutPoint> start;
        const char* step;
    };
    const Case cases[] = {
        {"an end past the last node", 3, {{0, 1}, {1, 3}}, 10, {}, "making the graph"},
        {"a negative end", 3, {{-1, 1}}, 10, {}, "making the graph"},
        {"negative nodes", -2, {}, 10, {}, "making the graph"},
        {"negative iterations", 3, {{0, 1}}, -1, {}, "the Kamada-Kawai layout"},
        {"a start too short", 3, {{0, 1}}, 10, {{0, 0}, {1, 1}}, "the Kamada-Kawai layout"},
        {"a start too long", 2, {{0, 1}}, 10, {{0, 0}, {1, 1}, {2, 2}}, "the Kamada-Kawai layout"},
    };
    for (const Case& c : cases) {
        KamadaKawaiOptions options = Options(c.nodes, c.iterations);
        options.start = c.start;
        testing::internal::CaptureStderr();
        try {
            KamadaKawaiLayout(c.nodes, c.edges, options);
            ADD_FAILURE() << c.label << " was laid out";
        } catch (const IgraphLayoutError& e) {
            EXPECT_EQ(e.Step(), c.step) << c.label;
            EXPECT_NE(e.Status(), "") << c.label;
            EXPECT_NE(e.Said(), "") << c.label;
            EXPECT_THAT(e.what(), HasSubstr(e.Step() + " failed (" + e.Said() + ")")) << c.label;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.label;
    }
}

TEST(IgraphLayout, StartsWhereToldAndSettlesAPathInALine)
{
    // No iterations: every node stays where it started, to the bit.
    KamadaKawaiOptions still = Options(3, 0);
    still.start = {{0.3, 0.7}, {5, -2}, {1, 1}};
    const std::vector<LayoutPoint> kept = KamadaKawaiLayout(3, Edges{{0, 1}, {1, 2}}, still);
    EXPECT_THAT(Pairs(kept), ElementsAreArray(Pairs(still.start)));

    // A path's energy is least with its nodes on a line, evenly apart, whatever the start.
    for (const bool seeded : {false, true}) {
        KamadaKawaiOptions options = Options(3, 150);
        if (seeded) options.start = still.start;
        const std::vector<LayoutPoint> path = KamadaKawaiLayout(3, Edges{{0, 1}, {1, 2}}, options);
        ASSERT_EQ(path.size(), 3u);
        const double first = Distance(path[0], path[1]);
        EXPECT_GT(first, 0.1) << seeded;
        EXPECT_NEAR(Distance(path[1], path[2]), first, 1e-6) << seeded;
        EXPECT_NEAR(Distance(path[0], path[2]), 2 * first, 1e-6) << seeded;
    }
}

// GML reads good and broken, and layouts good and refused, from several
// threads at once: each gets exactly what it gets alone, and nothing is printed.
TEST(IgraphBridge, ReadsAndLayoutsFromManyThreadsKeepTheirOwnMessages)
{
    constexpr size_t kThreads = 4;
    struct Alone {
        std::vector<std::string> notes;
        std::string error;
    };
    std::vector<Alone> alone(kThreads);
    for (size_t t = 0; t < kThreads; ++t) {
        alone[t].notes = ParseGeneralNetwork(WarnedGml(t), GeneralFormat::Gml, GeneralReadOptions{}, "w.gml").notes;
        alone[t].error = ReadError(BrokenGml(t));
    }
    // Sanity of the setup: had every thread the same messages, crossing them would go unseen.
    for (size_t t = 0; t < kThreads; ++t) {
        ASSERT_EQ(alone[t].notes.size(), 4u) << t;
        for (size_t u = 0; u < t; ++u) {
            ASSERT_NE(alone[t].error, alone[u].error);
            ASSERT_NE(alone[t].notes, alone[u].notes);
        }
    }
    const Edges links = TenNodeLinks();
    const std::vector<LayoutPoint> ten = KamadaKawaiLayout(10, links, Options(10, 500));
    std::string refused_alone;
    try {
        KamadaKawaiLayout(10, links, Options(10, -1));
    } catch (const IgraphLayoutError& e) {
        refused_alone = e.Said();
    }
    ASSERT_NE(refused_alone, "");

    struct Seen {
        int good_reads = 0;
        int broken_reads = 0;
        int layouts = 0;
        int refusals = 0;
    };
    std::vector<Seen> seen(kThreads);
    constexpr int kRounds = 25;
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Each thread starts its round on another step, so that every kind of call meets every other.
                for (int step = 0; step < 4; ++step) switch ((step + int(t)) % 4) {
                    case 0:
                        seen[t].good_reads += ParseGeneralNetwork(WarnedGml(t), GeneralFormat::Gml,
                                                                  GeneralReadOptions{}, "w.gml")
                                                  .notes == alone[t].notes;
                        break;
                    case 1:
                        seen[t].broken_reads += ReadError(BrokenGml(t)) == alone[t].error;
                        break;
                    case 2:
                        seen[t].layouts += Pairs(KamadaKawaiLayout(10, links, Options(10, 500))) == Pairs(ten);
                        break;
                    default:
                        try {
                            KamadaKawaiLayout(10, links, Options(10, -1));
                        } catch (const IgraphLayoutError& e) {
                            seen[t].refusals += e.Said() == refused_alone;
                        }
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t].good_reads, kRounds) << "thread " << t;
        EXPECT_EQ(seen[t].broken_reads, kRounds) << "thread " << t;
        EXPECT_EQ(seen[t].layouts, kRounds) << "thread " << t;
        EXPECT_EQ(seen[t].refusals, kRounds) << "thread " << t;
    }
}
