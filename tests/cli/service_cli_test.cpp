// velmira-cli --source and --consumers: how many consumers a source still
// reaches, run as a user runs the tool, and what it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/run_cli.h"

namespace velmira {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// Every node fails at kNodeRate and every link at kLinkRate; for each series path in these tests,
// the failure rate is the sum over the nodes and links it uses.
constexpr double kNodeRate = 1e-3;
constexpr double kLinkRate = 2e-3;

// A star: hub h and five leaves l1 .. l5, each node at kNodeRate, each link at kLinkRate.
std::string StarFile()
{
    const std::string path = ScratchPath("star.edges");
    std::ofstream out(path);
    for (int leaf = 1; leaf <= 5; ++leaf) out << "h l" << leaf << " " << kLinkRate << "\n";
    // This pair shares no node with the star, so it supplies the cut-off consumer and the two
    // nodes that lie apart from the hub.
    out << "island far " << kLinkRate << "\n";  // a part of its own
    return path;
}

// std::to_string writes six decimals, so the node rate is passed as 0.001000.
const std::string kStar = " --node-rate " + std::to_string(kNodeRate) + " --seed 5 --trials 20000";

// Both bounds are inclusive; interval is a [low, high] pair of numbers.
bool Holds(const json& interval, double value)
{
    return interval[0].get<double>() <= value && value <= interval[1].get<double>();
}

// From leaf l1 the hub is two nodes and a link away, every other leaf two
// links and three nodes; the trials' intervals hold those, and each
// consumer's share is its pair's R(t) from the two-terminal run, the same trials.
TEST(ServiceCli, ACountOfTheConsumersAStarsLeafStillReaches)
{
    const std::string star = StarFile();
    const std::string args = "--network " + star + kStar + " --source l1 --consumers h,l2,l3 --times 50,300 --exact";
    // The run uses three threads; the same seed with one thread must give byte-identical output.
    const Result run = RunCli(args + " --json --threads 3");
    ASSERT_EQ(run.code, 0) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["parameters"]["consumers"], json({"h", "l2", "l3"}));
    const json& service = j["service"];
    EXPECT_EQ(service["source"], "l1");
    const std::vector<double> times{50.0, 300.0};
    // l1 reaches another leaf only through h: three nodes and two links, 3e-3 + 4e-3 = 7e-3 per
    // unit time. It reaches h itself with two nodes and one link, 4e-3.
    const double to_leaf = 3 * kNodeRate + 2 * kLinkRate;
    const std::vector<double> rates{2 * kNodeRate + kLinkRate, to_leaf, to_leaf};
    for (size_t i = 0; i < times.size(); ++i) {
        double expected = 0.0;
        for (size_t c = 0; c < rates.size(); ++c) {
            const json& consumer = service["consumers"][c];
            const double r = std::exp(-rates[c] * times[i]);
            // The expected number of joined consumers is the sum of each consumer's probability of
            // being joined.
            expected += r;
            EXPECT_NEAR(consumer["exact"][i].get<double>(), r, 1e-12) << consumer["id"];
            EXPECT_TRUE(Holds(consumer["joined_ci95"][i], r)) << consumer["id"] << " at " << times[i];
        }
        EXPECT_NEAR(service["exact_expected_joined"][i].get<double>(), expected, 1e-12);
        EXPECT_TRUE(Holds(service["expected_joined_ci95"][i], expected)) << times[i];
    }
    EXPECT_EQ(RunCli(args + " --json --threads 1").out, run.out);

    // A two-terminal run from l1 to l3 with the same seed and trial count must give exactly the
    // joined share of consumer index 2, which is l3.
    const Result pair = RunCli("--network " + star + kStar + " --start l1 --end l3 --times 50,300 --json");
    ASSERT_EQ(pair.code, 0) << pair.err;
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(json::parse(pair.out)["reliability"][i]["R"], service["consumers"][2]["joined"][i]);

    const std::string csv = ScratchPath("service.csv");
    ASSERT_EQ(RunCli(args + " --csv " + csv).code, 0);
    std::ifstream in(csv);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind(..., 0) == 0 tests a prefix: the header comes first, then the expected_joined row at t
    // = 50.
    EXPECT_EQ(table.rfind("series,consumer,x,y,low,high\nexpected_joined,,50,", 0), 0u) << table;
    EXPECT_THAT(table, HasSubstr("\njoined,l2,300,"));
    // h at t = 50: exp(-4e-3 * 50) = exp(-0.2).
    EXPECT_THAT(table, HasSubstr("\nexact,h,50,0.818730753077"));  // e^(-0.2)
    EXPECT_THAT(table, HasSubstr("\nexact_expected_joined,,300,"));

    // Text output, without --json.
    const Result text = RunCli(args);
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("Source         l1\n"));
    EXPECT_THAT(text.out, HasSubstr("Consumers      h, l2, l3\n"));
    EXPECT_THAT(text.out, HasSubstr("exact E[N(t)]"));
}

// On the path a-b-c-d with source b, leaving out --consumers makes every other node a consumer.
TEST(ServiceCli, WithoutConsumersEveryOtherNodeJoinedToTheSourceIsServed)
{
    const std::string path = ScratchPath("path.edges");
    {
        std::ofstream out(path);
        out << "a b 1e-3\nb c 1e-3\nc d 1e-3\n";
    }
    const Result run = RunCli("--network " + path + " --source b --times 100 --seed 2 --trials 500 --json");
    ASSERT_EQ(run.code, 0) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["parameters"]["consumers"], json({"a", "c", "d"}));
    // No --exact is given, so no exact total is written.
    EXPECT_FALSE(j["service"].contains("exact_expected_joined"));
    EXPECT_THAT(RunCli("--network " + path + " --source b --times 100 --seed 2 --trials 50").out,
                HasSubstr("Consumers      all 3 other nodes\n"));

    // On the star the island and its neighbour lie apart: no consumers where none are named.
    const Result apart = RunCli("--network " + StarFile() + kStar + " --source h --times 100 --json");
    ASSERT_EQ(apart.code, 0) << apart.err;
    const json a = json::parse(apart.out);
    EXPECT_EQ(a["parameters"]["consumers"], json({"l1", "l2", "l3", "l4", "l5"}));
    // The island and far are the two nodes with no route to h; they are counted but not served.
    EXPECT_EQ(a["parameters"]["consumers_apart"], 2);
    EXPECT_THAT(RunCli("--network " + StarFile() + kStar + " --source h --times 100").out,
                HasSubstr("Consumers      all 5 other nodes joined to the source (2 lie apart from it)\n"));
}

// A pair past the exact engine's frontier keeps the trials' values, with a
// note; a leaf hanging off the source is exact on its pair's reduction.
TEST(ServiceCli, APairPastTheExactEnginesFrontierHasTheTrialsValueAlone)
{
    // K260 has 260 * 259 / 2 = 33670 edges; the leaf hangs off node 0.
    const std::string complete = ScratchPath("k260.edges");
    {
        std::ofstream out(complete);
        constexpr int kNodes = 260;  // K260: a frontier of 260 nodes, past the 255 the engine holds
        for (int a = 0; a < kNodes; ++a)
            for (int b = a + 1; b < kNodes; ++b) out << a << " " << b << " 1e-3\n";
        out << "0 leaf 1e-3\n";
    }
    const std::string args = "--network " + complete +
                             " --node-rate 1e-3 --source 0 --consumers leaf,5 --times 100 --exact --seed 1"
                             " --trials 200";
    const Result run = RunCli(args + " --json");
    ASSERT_EQ(run.code, 0) << run.err;
    const json service = json::parse(run.out)["service"];
    // leaf is reached through node 0, itself and one link: exp(-3e-3 * 100).
    EXPECT_NEAR(service["consumers"][0]["exact"][0].get<double>(), std::exp(-3e-3 * 100.0), 1e-15);
    EXPECT_THAT(service["consumers"][1]["exact_note"].get<std::string>(), HasSubstr("at most 255"));
    // With one consumer lacking an exact value, no exact expected total is given.
    EXPECT_FALSE(service.contains("exact_expected_joined"));
    EXPECT_THAT(run.err, HasSubstr("no exact values for 1 of 2 consumers, the first '5'"));
    EXPECT_THAT(RunCli(args).out, HasSubstr("Exact          1 of 2 consumers have the trials' values alone"));
    // --no-fallback turns the missing exact value into a failure with exit code 1.
    const Result strict = RunCli(args + " --no-fallback");
    EXPECT_EQ(strict.code, 1);
    EXPECT_THAT(strict.err, HasSubstr("at most 255"));
}

// Each case is appended to the star and kStar, which already give a seed and a trial count. Option
// misuse exits with 2, and so does an unknown source; consumers that are the source, repeated or
// cut off exit with 1.
TEST(ServiceCli, RefusesWhatTheServiceRunDoesNotTake)
{
    const std::string star = StarFile();
    const struct {
        std::string args, says;
        int code;
    } refused[] = {
        {" --consumers h --times 10", "--consumers requires --source", 2},
        {" --source l1", "needs --times", 2},
        {" --source l1 --times 10 --start l1", "cannot go with --start", 2},
        {" --source l1 --times 10 --terminals l1,l2,l3", "cannot go with --terminals", 2},
        {" --source l1 --times 10 --all-terminal", "cannot go with --all-terminal", 2},
        {" --source l1 --times 10 --availability", "cannot go with --availability", 2},
        {" --source l1 --times 10 --part 1/2 --part-out x.json", "cannot go with --part", 2},
        {" --source l1 --times 10 --importance", "cannot go with --importance", 2},
        {" --source l1 --times 10 --plot x.svg", "cannot go with --plot", 2},
        {" --source l1 --times 10 --estimator crude", "cannot go with --estimator", 2},
        {" --source nowhere --times 10", "the source node 'nowhere' is not in the network", 2},
        {" --source l1 --consumers h,l1 --times 10", "The consumer node 'l1' is the source", 1},
        {" --source l1 --consumers h,h --times 10", "The consumer node 'h' is given twice", 1},
        {" --source l1 --consumers far --times 10", "The consumer node 'far' is cut off from the source", 1},
        {" --source l1 --consumers h,,l2 --times 10", "--consumers: 'h,,l2' names no node in place 2 of 3", 2},
    };
    for (const auto& r : refused) {
        // The error text is matched as a substring of standard error.
        const Result result = RunCli("--network " + star + kStar + r.args);
        EXPECT_EQ(result.code, r.code) << r.args << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr(r.says)) << r.args;
    }
}

}  // namespace
}  // namespace velmira
