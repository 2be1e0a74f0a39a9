// velmira-cli on general networks: the formats, the split run and its merge,
// the thread count and the refusals, run as a user runs the tool (Ctrl+C:
// interrupt_cli_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/run_cli.h"

namespace velmira {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// Root folder of the shipped example networks, fixed when the tests are built. Each test appends a
// file name to it, and the batch scripts are found one level up from it in slurm.
const std::string kExamples = VELMIRA_EXAMPLES_DIR;

// Every file a test writes or reads back goes through this name. A part written by one call to the
// tool can then be found by the next call under the same name.
std::string Scratch(const std::string& name) { return ScratchPath(name); }

// What a run found, without the parameters and rules of reading that name its source.
json Results(const std::string& out)
{
    json j = json::parse(out);
    // Both removed keys describe how the input was given, such as the file, the format and the
    // rate options. Removing them lets runs of one network compare equal on all other fields,
    // whether the network came from different files or from merged parts. Erasing a key that is
    // absent leaves the object as it is.
    j.erase("parameters");
    j.erase("rate_rules");
    return j;
}

// A file of a format the tool does not read.
std::string SpreadsheetFile()
{
    // The content looks like an edge row with a rate. A refusal of this file therefore turns on
    // its ending or on --format, not on text the tool could not parse.
    const std::string path = Scratch("net.xlsx");
    std::ofstream(path) << "a,b,0.001\n";
    return path;
}

TEST(GeneralCli, EveryFormatOfTheExampleGivesTheSameRun)
{
    // A fixed seed and trial count make each run reproducible. The two times give two reliability
    // entries, so the outputs from every format can be compared field for field.
    const std::string common = " --start plant --end depot --seed 17 --trials 4000 --times 1000,20000 --json";
    const Result json_run = RunCli("--network " + kExamples + "/network.json" + common);
    ASSERT_EQ(json_run.code, 0) << json_run.err;
    const json expected = Results(json_run.out);
    EXPECT_EQ(expected["node_count"], 10);
    EXPECT_EQ(expected["trials_done"], 4000);
    EXPECT_EQ(expected["partial"], false);
    EXPECT_EQ(expected["reliability"].size(), 2u);
    // Each of the other three formats must read into the same ten-node network. Its report, with
    // parameters and rate rules removed, must then equal the JSON run's exactly.
    for (const char* file : {"network.graphml", "network.gml", "network.edges"}) {
        const Result r = RunCli("--network " + kExamples + "/" + file + common);
        ASSERT_EQ(r.code, 0) << file << ": " << r.err;
        EXPECT_EQ(Results(r.out), expected) << file;
    }
    // Written as JSON version 2 and read back: the same network, the same run.
    const std::string saved = Scratch("saved.json");
    // The GML file is read and also written out during a normal run. The exit code is checked
    // before the saved file is run again, so that a failed save is reported as such.
    const Result save = RunCli("--network " + kExamples + "/network.gml --save-network " + saved + common);
    ASSERT_EQ(save.code, 0) << save.err;
    EXPECT_EQ(Results(RunCli("--network " + saved + common).out), expected);
}

TEST(GeneralCli, PartsMergedGiveTheWholeRunBitForBit)
{
    // The network options are kept apart from the run options. The checked merge further down
    // passes them again to tie the parts to this network.
    const std::string network = "--network " + kExamples + "/network.edges --start plant --end switchyard";
    const Result whole = RunCli(network + " --seed 5 --trials 10001 --times 500,5000 --json");
    ASSERT_EQ(whole.code, 0) << whole.err;
    std::string parts;
    // Parts are written and listed from 3 down to 1, so the merge receives them out of order and
    // must still reproduce the whole run. The 10001 trials do not divide evenly by 3, so the parts
    // also differ in size.
    for (int k = 3; k >= 1; --k) {
        const std::string part = Scratch("part" + std::to_string(k) + ".json");
        const Result r = RunCli(network + " --seed 5 --trials 10001 --times 500,5000 --part " + std::to_string(k) +
                                "/3 --part-out " + part);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr("wrote part " + std::to_string(k) + "/3"));
        // A part run writes its result only to the --part-out file. stdout stays empty, and the
        // notice naming the part goes to stderr.
        EXPECT_EQ(r.out, "");
        parts += " " + part;
    }
    // The merge is given no network here, so its report has no node or link counts. Those two keys
    // are removed from the whole run before the two are compared.
    const Result merged = RunCli("--merge" + parts + " --times 500,5000 --json");
    ASSERT_EQ(merged.code, 0) << merged.err;
    json a = Results(whole.out), b = Results(merged.out);
    a.erase("node_count");
    a.erase("link_count");
    EXPECT_EQ(b, a) << "the rare-event estimates too";
    EXPECT_EQ(b["unreliability"].size(), 2u);
    // Results drops the parameters, so the seed carried through the part files is checked on the
    // raw merged output.
    EXPECT_EQ(json::parse(merged.out)["parameters"]["seed"], 5);

    // With the network given again, the merge checks the parts against it. The same example in
    // JSON form must be accepted as the same network.
    const Result checked = RunCli("--merge" + parts + " " + network + " --json");
    EXPECT_EQ(checked.code, 0) << checked.err;
    const Result other = RunCli("--merge" + parts + " --network " + kExamples + "/network.json --json");
    EXPECT_EQ(other.code, 0) << "the same network in another format: " << other.err;
    // Only parts 1 and 3 of three are given. The merge exits with code 2 and names the part that
    // is absent.
    const Result missing = RunCli("--merge " + Scratch("part1.json") + " " + Scratch("part3.json"));
    EXPECT_EQ(missing.code, 2);
    EXPECT_THAT(missing.err, HasSubstr("part 2/3 of the run is missing"));
}

std::string FileText(const std::string& path)
{
    // The file is read whole and in binary, so line endings stay byte for byte. The edits below
    // search for exact text such as a newline before the checksum key.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A part whose times or samples were changed after it was written is refused
// by the merge, naming the file; a part of version 1, from before the
// checksum, is merged with a note that nothing checked it.
TEST(GeneralCli, AMergeRefusesAPartChangedAfterItWasWritten)
{
    // Twenty trials at one time, split in two parts, keep the part files small. The second part is
    // the one edited in every case.
    const std::string run =
        "--network " + kExamples + "/network.edges --start plant --end switchyard --seed 5 --trials 20 --times 500";
    for (const char* k : {"1", "2"})
        ASSERT_EQ(RunCli(run + " --part " + std::string(k) + "/2 --part-out " + Scratch("sum" + std::string(k) + ".json")).code,
                  0);
    // Each case edits a copy of this untouched second part. The first part is always merged with
    // it unchanged.
    const std::string part = FileText(Scratch("sum2.json"));
    // Returns the part with the first occurrence of from replaced by to. A pattern that is not
    // found fails the test through EXPECT_NE, but the unchanged text is still returned so the loop
    // goes on.
    const auto edited = [&part](const std::string& from, const std::string& to) {
        std::string text = part;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Sets version 1, cuts the text at the comma and newline before the checksum key, then closes
    // the object. This case expects a readable file, so it depends on the checksum being the last
    // field the writer puts out.
    const std::string version1 = [&] {
        std::string text = edited("\"version\": 2", "\"version\": 1");
        return text.substr(0, text.find(",\n\"checksum\"")) + "}\n";
    }();
    struct Case {
        const char* name;
        std::string text;
        int code;
        std::string message;
    };
    // Code 2 means a refusal that names the edited file. Code 0 means an accepted merge, whose
    // stdout must equal the merge of the untouched parts. The case written back unchanged must
    // also leave stderr empty.
    const Case cases[] = {
        {"a trial's time", edited("\"times\": [", "\"times\": [1"), 2, "does not match its checksum"},
        {"a rare-event sample", edited("\"permutation\": [0.", "\"permutation\": [0.9"), 2, "does not match its checksum"},
        {"the checksum", edited("\"checksum\": \"", "\"checksum\": \"0"), 2, "has a field \"checksum\""},
        {"version 1", version1, 0, "is a partial result of version 1, which has no checksum"},
        {"as written", part, 0, ""},
    };
    // Reference merge of the two untouched parts. Every accepted case must print exactly this.
    const Result whole = RunCli("--merge " + Scratch("sum1.json") + " " + Scratch("sum2.json") + " --times 500 --json");
    ASSERT_EQ(whole.code, 0) << whole.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch("edited.json");
        // The same path is rewritten for each case, in binary, so the file holds the edited text
        // byte for byte.
        std::ofstream(path, std::ios::binary) << c.text;
        const Result r = RunCli("--merge " + Scratch("sum1.json") + " " + path + " --times 500 --json");
        EXPECT_EQ(r.code, c.code) << r.err;
        // Accepted merges print a note that begins with the tool's name. Refusals begin with 'The
        // partial result'. Both quote the path of the edited file.
        const std::string named = c.code == 0 ? "velmira-cli: '" + path + "' " : "The partial result '" + path + "' ";
        EXPECT_EQ(r.out, c.code == 0 ? whole.out : "");
        // An empty expected message marks the unedited case, where any text at all on stderr would
        // be wrong.
        if (c.message.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_THAT(r.err, HasSubstr(named + c.message));
        }
    }
}

TEST(GeneralCli, TheThreadCountDoesNotChangeTheResult)
{
    // With one seed for every thread count, the whole stdout, not only its statistics, must be
    // identical byte for byte.
    const std::string run = "--network " + GridFile(20) + " --start 0 --end 399 --seed 8 --trials 3000 --json";
    const Result one = RunCli(run + " --threads 1");
    ASSERT_EQ(one.code, 0) << one.err;
    // The empty option leaves the thread count to the tool's default, which must also give the
    // one-thread output.
    for (const char* threads : {" --threads 2", " --threads 5", ""}) EXPECT_EQ(RunCli(run + threads).out, one.out) << threads;
}

TEST(GeneralCli, TenNodeNetworksRunEitherWay)
{
    const std::string file = Scratch("ten.json");
    // Without --network, --save-network writes the built-in ten-node network to the file.
    ASSERT_EQ(RunCli("--seed 1 --save-network " + file).code, 0);
    const Result ten = RunCli("--network " + file + " --seed 1");
    // Read without --general, the saved file keeps to the ten-node report, which prints a Paths
    // line.
    EXPECT_THAT(ten.out, HasSubstr("Paths          67")) << "a ten-node file keeps its meaning";
    // With --general the same file runs as a general network. Its results must equal the built-in
    // network run with --general. No --start or --end is given, and the parameters still record
    // nodes 0 and 8.
    const Result general = RunCli("--network " + file + " --general --seed 4 --json");
    ASSERT_EQ(general.code, 0) << general.err;
    EXPECT_EQ(Results(general.out), Results(RunCli("--general --seed 4 --json").out)) << "the built-in network";
    EXPECT_EQ(json::parse(general.out)["parameters"]["start"], "0");
    EXPECT_EQ(json::parse(general.out)["parameters"]["end"], "8");
}

TEST(GeneralCli, RefusesWhatDoesNotApplyWithAMessage)
{
    const std::string example = "--network " + kExamples + "/network.json";
    const std::string missing = Scratch("no-such-file.graphml");
    // Each case holds the arguments, the expected exit code and a piece of stderr. In this table
    // code 1 appears only for the start equal to the end and for more parts than trials. Every
    // other refusal here exits with 2.
    struct Case {
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {example + " --start plant --end depot --bars 3", 2, "--bars: applies to the ten-node run only"},
        {example + " --start plant --end depot --cut-order 2 --importance", 2, "--cut-order: applies to the ten-node run only"},
        {"--merge " + Scratch("part1.json") + " --exact", 2, "need the network"},
        {"--times 5", 2, "--times: applies to a general network only; add --general"},
        {"--threads 2 --seed 1", 2, "--threads: applies to a general network only"},
        {example + " --start plant", 2, "no end node is given"},
        {example + " --start plant --end nowhere", 2, "the end node 'nowhere' is not in the network"},
        {example + " --start plant --end depot --link-rate-per-length 1 --link-mtbf-attribute m", 2, "excludes"},
        {example + " --start plant --end depot --length-attribute km", 2, "--length-attribute requires"},
        {example + " --start plant --end plant", 1, "The start node and the end node are both node 'plant'; choose two different nodes"},
        {example + " --start plant --end depot --trials 0", 2, "'0' is not a number of trials"},
        {example + " --start plant --end depot --times 5,-1", 2, "'-1' is not a valid time"},
        {example + " --start plant --end depot --threads 0", 2, "0 is not a number of threads"},
        {example + " --start plant --end depot --part 1/3 --part-out " + Scratch("p.json"), 2, "--part: needs --seed"},
        {example + " --start plant --end depot --seed 1 --part 4/3 --part-out " + Scratch("p.json"), 2, "'4/3' is not a part"},
        {example + " --start plant --end depot --seed 1 --trials 2 --part 1/3 --part-out " + Scratch("p.json"), 1,
         "cannot be split into 3 parts"},
        {"--network " + missing + " --start a --end b", 2, "cannot be read: No such file or directory"},
        {"--network " + SpreadsheetFile() + " --start a --end b", 2, ".graphml"},
        {"--network " + SpreadsheetFile() + " --format xlsx --start a --end b", 2, "'xlsx' is not a format"},
        {example + " --start plant --end depot --node-rate -1", 2, "'-1' is not a failure rate"},
        {example + " --start plant --end depot --node-repair-rate -1", 2,
         "--node-repair-rate: '-1' is not a repair rate; allowed are finite numbers of 0 or more"},
        {example + " --start plant --end depot --link-repair-rate nan", 2, "--link-repair-rate: 'nan' is not a repair rate"},
        {example + " --start plant --end depot --link-repair-rate 1e999", 2, "'1e999' is not a repair rate"},
        {"--node-repair-rate 0.1", 2, "--node-repair-rate: applies to a general network only"},
        {"--link-mttr-attribute mttr", 2, "--link-mttr-attribute: applies to a general network only"},
    };
    // Each refusal must also leave stdout empty, so no partial report comes before the error.
    for (const Case& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

// The frontier diagram's exact values beside the trials: on the built-in
// network the same MTTF as the ten-node engine; importance from the diagram.
TEST(GeneralCli, ExactValuesStandBesideTheTrials)
{
    // Reference: the ten-node engine's exact MTTF on the built-in network.
    const Result ten = RunCli("--seed 1 --exact --json");
    // The general engine on the same built-in network at two times. Its diagram's MTTF must agree
    // to within one part in 10^9.
    const Result general = RunCli("--general --seed 1 --exact --times 1000,5000 --json");
    ASSERT_EQ(general.code, 0) << general.err;
    const double ten_mttf = json::parse(ten.out)["exact"]["MTTF"].get<double>();
    const json exact = json::parse(general.out)["exact"];
    EXPECT_NEAR(exact["MTTF"].get<double>(), ten_mttf, 1e-9 * ten_mttf);
    ASSERT_EQ(exact["curve"].size(), 2u);
    // Curve entries are pairs of time and R, in the order the times were given.
    EXPECT_EQ(exact["curve"][1][0], 5000);
    const double r5000 = exact["curve"][1][1].get<double>();
    EXPECT_GT(r5000, 0.0);
    EXPECT_LT(r5000, exact["curve"][0][1].get<double>()) << "R falls with time";
    ASSERT_EQ(exact["unreliability"].size(), 2u);
    // Unreliability is listed at the same times as the curve. Here R is well below 1, so U must
    // equal 1 - R to within 1e-15.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(exact["unreliability"][i][0], exact["curve"][i][0]);
        EXPECT_NEAR(exact["unreliability"][i][1].get<double>(), 1.0 - exact["curve"][i][1].get<double>(), 1e-15) << i;
    }

    // Importance at time 5000 on the GML example, read without --exact. The exact curve still
    // appears, so --importance alone brings in the diagram.
    const Result importance = RunCli("--network " + kExamples + "/network.gml --start plant --end depot --seed 2 "
                                     "--importance 5000 --json");
    ASSERT_EQ(importance.code, 0) << importance.err;
    const json j = json::parse(importance.out);
    EXPECT_EQ(j["importance_time"], 5000);
    ASSERT_EQ(j["importance"].size(), 24u) << "every node and link of the example fails";
    // Birnbaum importance is a difference of two probabilities and so at most 1. Starting the
    // bound at 2.0 lets the first entry pass the ordering check whatever its value.
    double previous = 2.0;
    for (const json& e : j["importance"]) {
        EXPECT_LE(e["birnbaum"].get<double>(), previous) << "the most important first";
        previous = e["birnbaum"].get<double>();
    }
    // The list is sorted by Birnbaum importance, and its top element is a node rather than a link.
    EXPECT_EQ(j["importance"][0]["kind"], "node");
    EXPECT_EQ(j["exact"]["curve"].size(), j["survival"].size()) << "without --times, at the survival curve's times";
    EXPECT_EQ(j["exact"]["unreliability"].size(), j["survival"].size());
}

// A ring of chains from a to d with a doubled link and a tree hanging off b:
// the run reduces it, says so, and gives the trials of the whole network bit
// for bit and its exact values and importance to their last digits.
TEST(GeneralCli, ReducesTheNetworkUnlessToldNotTo)
{
    const std::string path = Scratch("chains.edges");
    // Lines beginning with node give node rates, and the other lines are links with their rates. a
    // - c appears twice, and b - f is the only link of f.
    std::ofstream(path) << "node a 1e-5\nnode b 2e-4\nnode c 1e-4\nnode d 1e-5\nnode e 1e-4\nnode f 1e-4\n"
                           "a b 1e-4\nb c 2e-4\nc d 1e-4\nd e 3e-4\ne a 1e-4\na c 1e-4\na c 5e-4\nb f 1e-3\n";
    // --importance asks for the exact diagram. The reduction is reported only in that case, as the
    // trial-only run below shows.
    const std::string run = "--network " + path + " --start a --end d --seed 3 --trials 5000 --importance 1000 --json";
    const Result reduced = RunCli(run), whole = RunCli(run + " --no-reduce");
    ASSERT_EQ(reduced.code, 0) << reduced.err;
    ASSERT_EQ(whole.code, 0) << whole.err;
    const json r = json::parse(reduced.out), w = json::parse(whole.out);
    // With --no-reduce, the report has no reduction key at all.
    EXPECT_FALSE(w.contains("reduction"));
    const json counts = r["reduction"];
    // Trace: f and b - f are dropped (7 links). The two a - c links merge (6). b joins a - b and b
    // - c into an a - c link (5), which merges with a - c (4). c joins a - c and c - d (3). e
    // joins d - e and e - a (2). The two a - d links merge (1). That leaves nodes a and d.
    EXPECT_EQ(counts["nodes_before"], 6);
    EXPECT_EQ(counts["links_before"], 8);
    EXPECT_EQ(counts["dropped_nodes"], 1) << "f";
    EXPECT_EQ(counts["dropped_links"], 1);
    EXPECT_EQ(counts["series_nodes"], 3) << "b, then c, then e";
    EXPECT_EQ(counts["parallel_links"], 3) << "a - c doubled, a - b - c beside it, a - e - d beside a - c - d";
    EXPECT_EQ(counts["nodes_after"], 2);
    EXPECT_EQ(counts["links_after"], 1);
    // The trials run on the network as read, so their statistics and intervals must match bit for
    // bit.
    for (const char* key : {"statistics", "survival", "survival_ci95", "Tc_ci95"}) EXPECT_EQ(r[key], w[key]) << key;
    EXPECT_FALSE(json::parse(RunCli("--network " + path + " --start a --end d --seed 3 --trials 100 --json").out)
                     .contains("reduction"))
        << "reported beside the exact values only: the trials are the same either way";
    const double mttf = w["exact"]["MTTF"].get<double>();
    // The reduced diagram's MTTF must agree with the whole network's to one part in 10^12.
    EXPECT_NEAR(r["exact"]["MTTF"].get<double>(), mttf, 1e-12 * mttf);
    ASSERT_EQ(r["importance"].size(), w["importance"].size()) << "every element of the network as read";
    for (const json& e : w["importance"]) {
        // Entries are matched by kind and index, not by position. Both lists are sorted by
        // importance, and near-equal measures could fall in either order.
        const auto same = std::find_if(r["importance"].begin(), r["importance"].end(), [&e](const json& x) {
            return x["kind"] == e["kind"] && x["index"] == e["index"];
        });
        ASSERT_NE(same, r["importance"].end()) << e["element"];
        EXPECT_EQ((*same)["element"], e["element"]);
        for (const char* measure : {"birnbaum", "criticality", "raw", "rrw"})
            EXPECT_NEAR((*same)[measure].get<double>(), e[measure].get<double>(),
                        1e-12 * std::max(1.0, std::fabs(e[measure].get<double>())))
                << e["element"] << " " << measure;
    }
    // The same reduction in the text report: its counts match the JSON ones traced above.
    const Result text = RunCli("--network " + path + " --start a --end d --seed 3 --trials 100 --exact");
    EXPECT_THAT(text.out, HasSubstr("Reduced to     2 nodes, 1 link (1 node and 1 link off every path dropped, 3 "
                                    "nodes taken into links in series, 3 links into links in parallel)\n"));
}

// Two parallel links between nodes that never fail, at a time where their
// 1 - p are 1E-12 and 2E-12: 1 - R = 2E-24, which R, 1 to the last bit, no
// longer holds; the exact object and the text give it all the same.
TEST(GeneralCli, UnreliabilityKeepsItsDigitsWhereRIsOne)
{
    const std::string path = Scratch("pair.edges");
    // Two parallel links a - b with rates 1e-3 and 2e-3.
    std::ofstream(path) << "a b 1e-3\na b 2e-3\n";
    // At t = 1e-9 the exponents are -1e-12 and -2e-12. At t = 1000 they are -1 and -2.
    const std::string run = "--network " + path + " --start a --end b --seed 1 --trials 10 --exact --times 1e-9,1000";
    const Result r = RunCli(run + " --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json exact = json::parse(r.out)["exact"];
    // At 1e-9, R rounds to exactly 1.0 in a double, so U cannot be read back from it.
    EXPECT_EQ(exact["curve"][0][1], 1.0);
    // expm1 gives each link's -(1 - p) with full precision, and the two negatives multiply to U.
    // At 1e-9 this is 1e-12 × 2e-12 = 2e-24. At 1000 it is about -0.632 × -0.865 ≈ 0.547.
    const double expected[] = {std::expm1(-1e-12) * std::expm1(-2e-12), std::expm1(-1.0) * std::expm1(-2.0)};
    for (size_t i = 0; i < 2; ++i) {
        const double u = exact["unreliability"][i][1].get<double>();
        EXPECT_NEAR(u, expected[i], 1e-14 * expected[i]) << i;
    }
    const Result text = RunCli(run);
    ASSERT_EQ(text.code, 0) << text.err;
    // A fixed-width header, then R with nine decimals and U in scientific form with six.
    EXPECT_THAT(text.out, HasSubstr("      exact R(t)      exact U(t)\n"));
    EXPECT_THAT(text.out, HasSubstr("          1e-09     1.000000000    2.000000e-24\n"));
}

// The dodecahedron's 30 links, each at rate 1E-4, as an edge list.
std::string DodecahedronFile()
{
    const std::string path = Scratch("dodecahedron.edges");
    std::ofstream out(path);
    // For each i: an outer ring link, a spoke to node 10 + i, and an inner link to the inner node
    // two places on. That makes 3 × 10 = 30 links, and every node has three.
    for (int i = 0; i < 10; ++i)
        out << i << " " << (i + 1) % 10 << " 1e-4\n"
            << i << " " << 10 + i << " 1e-4\n"
            << 10 + i << " " << 10 + (i + 2) % 10 << " 1e-4\n";
    return path;
}

// Where the trials see no failure, U(t) comes from the estimator with the
// smaller error, the exact U inside its interval; --estimator forces one.
TEST(GeneralCli, RareFailuresAreEstimatedWithTheirRelativeError)
{
    // At 0.01 each link fails with probability about 1e-6. Nodes 0 and 5 each have three links, so
    // U is about 2 × (1e-6)^3 = 2e-18, far below what 20000 trials can see.
    const std::string run = "--network " + DodecahedronFile() + " --start 0 --end 5 --seed 3 --trials 20000 "
                            "--times 0.01,1000 --exact --json";
    const Result r = RunCli(run);
    ASSERT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out);
    ASSERT_EQ(j["unreliability"].size(), 2u);
    ASSERT_EQ(j["exact"]["unreliability"].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const json& u = j["unreliability"][i];
        const double exact = j["exact"]["unreliability"][i][1].get<double>();
        EXPECT_EQ(u["time"], j["exact"]["unreliability"][i][0]);
        // At both times the 95% interval must contain the diagram's exact U, and the relative
        // error must stay under 0.2.
        EXPECT_LE(u["U_ci95"][0].get<double>(), exact) << u;
        EXPECT_GE(u["U_ci95"][1].get<double>(), exact) << u;
        EXPECT_LT(u["relative_error"].get<double>(), 0.2) << u;
    }
    EXPECT_EQ(j["unreliability"][0]["estimator"], "turnip") << "the trials see no failure at U = 2E-18";
    // The estimate at 0.01 must sit at the 1e-18 scale rather than fall back to 0.
    EXPECT_LT(j["unreliability"][0]["U"].get<double>(), 1e-17);
    const double mttf = j["exact"]["MTTF"].get<double>();
    // The MTTF estimate's interval must contain the exact MTTF.
    EXPECT_LE(j["MTTF_estimate"]["ci95"][0].get<double>(), mttf);
    EXPECT_GE(j["MTTF_estimate"]["ci95"][1].get<double>(), mttf);

    // The rare-event estimates, like the trials, must not depend on the thread count.
    EXPECT_EQ(RunCli(run + " --threads 1").out, RunCli(run + " --threads 3").out);
    const json crude = json::parse(RunCli(run + " --estimator crude").out);
    EXPECT_EQ(crude["unreliability"][0]["estimator"], "crude");
    // Crude counts failed trials. None of the 20000 fail by 0.01, so its U is exactly 0.
    EXPECT_EQ(crude["unreliability"][0]["U"], 0);
    const Result wrong = RunCli(run + " --estimator splitting");
    EXPECT_EQ(wrong.code, 2);
    EXPECT_THAT(wrong.err, HasSubstr("'splitting' is not known; allowed are best, crude, permutation and turnip"));
    // --estimator chooses among estimates at given times, so it is refused without --times.
    const Result alone = RunCli("--network " + DodecahedronFile() + " --start 0 --end 5 --estimator turnip");
    EXPECT_EQ(alone.code, 2);
    EXPECT_THAT(alone.err, HasSubstr("--estimator requires --times"));
    const Result text = RunCli("--network " + DodecahedronFile() + " --start 0 --end 5 --seed 3 --trials 2000 --times 0.01");
    EXPECT_THAT(text.out, HasSubstr("estimator"));
    // After 0.01 must come a number with six decimals and exponent -18.
    EXPECT_THAT(text.out, ::testing::ContainsRegex("0.01 +[0-9].[0-9]{6}e-18 "));
}

// A network past the exact engine's limits leaves the trials' results to stand
// alone with a note, or ends the run with --no-fallback.
TEST(GeneralCli, PastTheExactLimitsTheTrialsStandAlone)
{
    const std::string path = Scratch("k260.edges");
    {
        std::ofstream out(path);
        // Every pair of the 260 nodes is joined: 260 × 259 / 2 = 33670 links, each at 1e-3.
        for (int i = 0; i < 260; ++i)
            for (int j = i + 1; j < 260; ++j) out << i << " " << j << " 1e-3\n";
    }
    // Only 50 trials: the subject is the exact engine's refusal, not the precision of the trials.
    const std::string run = "--network " + path + " --start 0 --end 1 --seed 1 --trials 50 --exact --json";
    const Result fallback = RunCli(run);
    ASSERT_EQ(fallback.code, 0) << fallback.err;
    // Without --no-fallback, the exact engine's refusal becomes a note on stderr and an exact_note
    // in the JSON. The exit code stays 0, and all 50 trials are reported.
    EXPECT_THAT(fallback.err, HasSubstr("no exact values: The diagram between node '0' and node '1' would hold 260 nodes"));
    const json j = json::parse(fallback.out);
    EXPECT_FALSE(j.contains("exact"));
    EXPECT_THAT(j["exact_note"].get<std::string>(), HasSubstr("use the Monte Carlo analysis"));
    EXPECT_EQ(j["trials_done"], 50);
    // With --no-fallback the same refusal ends the run with code 1 and an empty stdout.
    const Result strict = RunCli(run + " --no-fallback");
    EXPECT_EQ(strict.code, 1);
    EXPECT_THAT(strict.err, HasSubstr("holds at most 255"));
    EXPECT_EQ(strict.out, "");
    // A merge past the limits ends the same way as the whole run.
    const std::string part = Scratch("k260-part.json");
    // A single part, 1 of 1, covers all 50 trials. The merge then asks for exact values on the
    // same network.
    ASSERT_EQ(RunCli("--network " + path + " --start 0 --end 1 --seed 1 --trials 50 --part 1/1 --part-out " + part).code, 0);
    const Result merged = RunCli("--merge " + part + " --network " + path + " --exact --no-fallback");
    EXPECT_EQ(merged.code, 1) << merged.err;
    EXPECT_THAT(merged.err, HasSubstr("holds at most 255"));
}

// GNU parallel runs the parts as a batch system would; merged, they are the
// whole run. The same parts come from the Slurm array scripts in docs/slurm,
// run as sbatch runs their tasks: one per array index, told by the environment.
class SplitRunEngines : public testing::Test {
protected:
    // Run options without an output mode. Each test adds --json, --part or the script's own
    // options.
    const std::string run = "--network " + kExamples + "/network.graphml --start plant --end depot --seed 7" +
                            " --trials 20000 --times 1000";
    // Options for every merge, starting with a space. The network lets the merge check the parts,
    // and --json makes the result comparable to Whole.
    const std::string report = " --network " + kExamples + "/network.graphml --times 1000 --json";
    const std::string slurm = kExamples + "/../slurm/";

    // The whole run in one process, with parameters and rate rules removed, as the reference for
    // every merge.
    json Whole() const
    {
        const Result whole = RunCli(run + " --json");
        EXPECT_EQ(whole.code, 0) << whole.err;
        return Results(whole.out);
    }

    // The array's tasks first to last, as Slurm may run them: at once.
    Result SlurmTasks(const std::string& folder, int count, int min, const std::string& cli = VELMIRA_CLI_PATH) const
    {
        // Environment of one array task, with {} replaced by parallel with each id. For count 5
        // and min 1 it sets MIN 1 and MAX 5. For count 3 and min 2 it sets 2 to 4, which leaves
        // out id 1.
        const std::string task_env = "SLURM_ARRAY_TASK_ID={} SLURM_ARRAY_TASK_COUNT=" + std::to_string(count) +
                                     " SLURM_ARRAY_TASK_MIN=" + std::to_string(min) + " SLURM_ARRAY_TASK_MAX=" +
                                     std::to_string(min + count - 1) + " SLURM_CPUS_PER_TASK=2";
        std::string ids;
        for (int k = min; k < min + count; ++k) ids += " " + std::to_string(k);
        // parallel runs one part script per id, possibly at the same time. The ids given after :::
        // run from min to min + count - 1.
        return RunShell("mkdir -p " + folder + " && parallel --will-cite env " + task_env + " VELMIRA_CLI=" + cli +
                        " VELMIRA_PART_DIR=" + folder + " bash " + slurm + "velmira-part.sbatch " + run + " :::" + ids);
    }
};

TEST_F(SplitRunEngines, GnuParallelRunsThePartsOfOneRun)
{
    // The parts are written by relative name after cd into ProcessScratch, and they are read back
    // below through Scratch under the same names.
    const Result parts = RunShell("cd " + ProcessScratch() + " && parallel --will-cite " + VELMIRA_CLI_PATH + " " +
                                  run + " --quiet --part {}/4 --part-out p{}.json ::: 1 2 3 4");
    ASSERT_EQ(parts.code, 0) << parts.out << parts.err;
    std::string files;
    // Files are listed from part 4 down to 1, so the merge again receives them out of order.
    for (int k = 4; k >= 1; --k) files += " " + Scratch("p" + std::to_string(k) + ".json");
    const Result merged = RunCli("--merge" + files + report);
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_EQ(Results(merged.out), Whole());
}

TEST_F(SplitRunEngines, SlurmArrayScriptsRunThePartsOfOneRun)
{
    const std::string folder = Scratch("slurm");
    const Result parts = SlurmTasks(folder, 5, 1);
    ASSERT_EQ(parts.code, 0) << parts.out << parts.err;
    // The merge script finds the parts through VELMIRA_PART_DIR and adds the report options,
    // network and JSON, to its own.
    const Result merged = RunShell("env VELMIRA_CLI=" + std::string(VELMIRA_CLI_PATH) + " VELMIRA_PART_DIR=" + folder +
                                   " bash " + slurm + "velmira-merge.sbatch" + report);
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_EQ(Results(merged.out), Whole());
}

// An array not numbered from 1 would leave parts out: refused before any runs.
// So is a merge with no parts to merge, and a script run outside an array.
TEST_F(SplitRunEngines, SlurmScriptsRefuseWhatWouldLoseParts)
{
    const std::string folder = Scratch("slurm-gap");
    // Ids 2 to 4 of an array whose minimum is 2: the part script must refuse before any part is
    // written.
    const Result gap = SlurmTasks(folder, 3, 2);
    EXPECT_NE(gap.code, 0);
    EXPECT_THAT(gap.err, HasSubstr("numbered 1 to N without gaps"));
    // mkdir -p created the folder. It must still hold no file, which shows that no task ran the
    // tool.
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // The folder is still empty, so the merge script has nothing to merge and exits with 2.
    const Result none = RunShell("env VELMIRA_PART_DIR=" + folder + " bash " + slurm + "velmira-merge.sbatch" + report);
    EXPECT_EQ(none.code, 2);
    EXPECT_THAT(none.err, HasSubstr("no velmira-part-*.json in " + folder));

    // env -u removes the array task id, as in a run outside a job array.
    const Result outside = RunShell("env -u SLURM_ARRAY_TASK_ID bash " + slurm + "velmira-part.sbatch " + run);
    EXPECT_NE(outside.code, 0);
    EXPECT_THAT(outside.err, HasSubstr("not a task of a job array"));
}

// Nodes named by the file's ids, shown with their labels; a label names a
// node where it names one only.
TEST(GeneralCli, NamesNodesByIdOrUniqueLabelAndShowsBoth)
{
    const std::string path = Scratch("labelled.graphml");
    // Keys: l is a node label, i is a node attribute named id, and r is a rate for nodes and edges
    // alike. Nodes 2 and 3 share the label None and have no rate. The four edges form a cycle 0 -
    // 1 - 2 - 3 - 0.
    std::ofstream(path) << R"(<graphml><key id="l" for="node" attr.name="label" attr.type="string"/>
<key id="i" for="node" attr.name="id" attr.type="string"/><key id="r" for="all" attr.name="rate" attr.type="double"/>
<graph edgedefault="undirected">
<node id="0"><data key="l">NL</data><data key="i">x0</data><data key="r">1e-4</data></node>
<node id="1"><data key="l">DE</data><data key="r">1e-4</data></node>
<node id="2"><data key="l">None</data></node><node id="3"><data key="l">None</data></node>
<edge source="0" target="1"><data key="r">2e-4</data></edge><edge source="1" target="2"><data key="r">2e-4</data></edge>
<edge source="2" target="3"><data key="r">2e-4</data></edge><edge source="0" target="3"><data key="r">2e-4</data></edge>
</graph></graphml>)";
    const Result text = RunCli("--network " + path + " --start NL --end 2 --seed 1 --trials 200 --importance");
    ASSERT_EQ(text.code, 0) << text.err;
    // Nodes are shown as label and then id. --start NL found node 0 by its label, and --end 2
    // found the node by its id.
    EXPECT_THAT(text.out, HasSubstr("Start node     NL (0)\nEnd node       None (2)\n"));
    EXPECT_THAT(text.out, HasSubstr("\nlink NL (0) - DE (1) "));
    EXPECT_THAT(text.out, HasSubstr("\nDE (1) "));
    // The key declared for="all" gives the rates of all four links.
    EXPECT_THAT(text.out, HasSubstr("Rates          link rates: 4 links from the attribute 'rate'"));

    const Result by_id = RunCli("--network " + path + " --start 0 --end 2 --seed 1 --trials 200 --json");
    ASSERT_EQ(by_id.code, 0) << by_id.err;
    const json parameters = json::parse(by_id.out)["parameters"];
    EXPECT_EQ(parameters["start"], "0");
    EXPECT_EQ(parameters["start_label"], "NL");
    EXPECT_EQ(parameters["end_label"], "None");
    const Result by_label = RunCli("--network " + path + " --start NL --end 2 --seed 1 --trials 200 --json");
    // Naming the start by its label or by its id must give the same results.
    EXPECT_EQ(Results(by_label.out), Results(by_id.out));

    // None is the label of both 2 and 3, so it names no single node. The run is refused with both
    // ids.
    const Result shared = RunCli("--network " + path + " --start NL --end None --seed 1");
    EXPECT_EQ(shared.code, 2);
    EXPECT_THAT(shared.err, HasSubstr("2 nodes carry it as their label (ids 2, 3)"));
    EXPECT_EQ(shared.out, "");

    // Another ending, the format named.
    const std::string other = Scratch("labelled.export");
    // The copy gets an ending the tool cannot take a format from, so --format must name it. It is
    // given in mixed case as GraphML.
    std::ifstream in(path);
    std::ofstream(other) << in.rdbuf();
    const Result named = RunCli("--network " + other + " --format GraphML --start 0 --end 2 --seed 1 --trials 200 --json");
    ASSERT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(Results(named.out), Results(by_id.out));
}

// A chain a - b - c whose links' rates come from an MTBF, a length or the coordinates.
TEST(GeneralCli, RatesComeFromTheAttributeOrRuleNamed)
{
    const std::string path = Scratch("chain.gml");
    // All three nodes lie on the equator at longitudes 0, 1 and 2, so each link spans one degree
    // of arc.
    std::ofstream(path) << "graph [\n"
                           "  node [ id 0 label \"a\" Latitude 0 Longitude 0 ]\n"
                           "  node [ id 1 label \"b\" Latitude 0 Longitude 1 ]\n"
                           "  node [ id 2 label \"c\" Latitude 0 Longitude 2 ]\n"
                           "  edge [ source 0 target 1 mtbf 1000 km 100 ]\n"
                           "  edge [ source 1 target 2 mtbf 4000 km 300 ]\n"
                           "]\n";
    // Mean Earth radius in km times the radians in a degree: about 111.195 km per degree.
    const double km_per_degree = 6371.0088 * 3.14159265358979323846 / 180.0;
    // Only the links fail, so MTTF = 1 / (sum of link rates). MTBF 1000 and 4000 give 1e-3 +
    // 2.5e-4 → 800. Lengths 100 and 300 km at 1e-5 give 4e-3 → 250. Two links of 111.195 km give
    // about 2.224e-3 → about 449.7.
    const struct {
        std::string options;
        double mttf;
        const char* rule;
    } cases[] = {
        {"--link-mtbf-attribute mtbf", 800.0, "2 links from 1 / the attribute 'mtbf' (an MTBF)"},
        {"--link-rate-per-length 1e-5 --length-attribute km", 250.0,
         "2 links from --link-rate-per-length 1e-05 times the length in the attribute 'km'"},
        {"--link-rate-per-length 1e-5", 1.0 / (2e-5 * km_per_degree),
         "2 links from --link-rate-per-length 1e-05 times the great-circle distance in km"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli("--network " + path + " --start a --end c --seed 1 --trials 100 --exact --json " + c.options);
        ASSERT_EQ(r.code, 0) << c.options << "\n" << r.err;
        const json j = json::parse(r.out);
        EXPECT_NEAR(j["exact"]["MTTF"].get<double>(), c.mttf, 1e-9 * c.mttf) << c.options;
        EXPECT_THAT(j["rate_rules"].dump(), HasSubstr(c.rule)) << c.options;
    }

    // A value missing or wrong: the file, the element and what is wrong; nothing is written.
    const std::string gaps = Scratch("gaps.gml"), saved = Scratch("gaps-saved.json");
    // Edge 1 has an mtbf of 1000 but no km. Edge 2 has an mtbf of -5.
    std::ofstream(gaps) << "graph [ node [ id 0 ] node [ id 1 ] node [ id 2 ]\n"
                           "edge [ source 0 target 1 mtbf 1000 ]\nedge [ source 1 target 2 mtbf -5 ] ]\n";
    // km is on no edge, so the first edge is reported, counted from 1. Exit 2, and --save-network
    // must write nothing.
    const Result missing = RunCli("--network " + gaps + " --start 0 --end 1 --link-mtbf-attribute km --save-network " + saved);
    EXPECT_EQ(missing.code, 2);
    EXPECT_THAT(missing.err, HasSubstr("'" + gaps + "' has an error at edge 1: the link 0 - 1 has no value of the attribute 'km'"));
    const Result negative = RunCli("--network " + gaps + " --start 0 --end 1 --link-mtbf-attribute mtbf --save-network " + saved);
    EXPECT_EQ(negative.code, 2);
    EXPECT_THAT(negative.err, HasSubstr("edge 2: the link"));
    EXPECT_THAT(negative.err, HasSubstr("mean time between failures -5"));
    EXPECT_FALSE(std::ifstream(saved).good()) << "nothing written";
    // --link-rate fills every link that lacks the attribute, here both of them.
    const Result filled = RunCli("--network " + gaps + " --start 0 --end 1 --seed 1 --trials 10 --link-mtbf-attribute km "
                                 "--link-rate 1e-3 --json");
    ASSERT_EQ(filled.code, 0) << filled.err;
    EXPECT_THAT(json::parse(filled.out)["rate_rules"].dump(), HasSubstr("2 links the default 0.001 (--link-rate)"));
}

// A chain a - b - c with MTTRs on a, b and both links; the saved network shows the repair rates.
TEST(GeneralCli, RepairRatesReachTheNetworkFromTheOptionsNamed)
{
    const std::string path = Scratch("repaired.gml");
    // Nodes a and b have MTTRs 4 and 8, and c has none. The links have MTTRs 2 and 0.5 and rates
    // 1e-3.
    std::ofstream(path) << "graph [\n"
                           "  node [ id 0 label \"a\" mttr 4 ]\n  node [ id 1 label \"b\" mttr 8 ]\n  node [ id 2 label \"c\" ]\n"
                           "  edge [ source 0 target 1 rate 1e-3 mttr 2 ]\n  edge [ source 1 target 2 rate 1e-3 mttr 0.5 ]\n"
                           "]\n";
    // Removes any earlier output first, so a run that writes nothing makes the parse fail instead
    // of reading an old file.
    const auto saved = [&path](const std::string& options) {
        const std::string out = Scratch("repaired-saved.json");
        std::remove(out.c_str());
        const Result r = RunCli("--network " + path + " --start 0 --end 2 --seed 1 --trials 10 --save-network " + out +
                                " " + options);
        EXPECT_EQ(r.code, 0) << options << "\n" << r.err;
        std::ifstream in(out);
        return json::parse(in);
    };
    // One value per element in the file's order. An element without repair_rate counts as 0.
    const auto repairs = [](const json& elements) {
        std::vector<double> rates;
        for (const json& element : elements) rates.push_back(element.value("repair_rate", 0.0));
        return rates;
    };
    // Attributes come first where present: 1/4 and 1/8 for a and b. c has no mttr and takes 0.5.
    // The links take 1/2 and 1/0.5 = 2, so --link-repair-rate 7 reaches no link.
    const json attributes =
        saved("--node-mttr-attribute mttr --node-repair-rate 0.5 --link-mttr-attribute mttr --link-repair-rate 7");
    EXPECT_EQ(repairs(attributes["nodes"]), (std::vector<double>{0.25, 0.125, 0.5}));
    EXPECT_EQ(repairs(attributes["links"]), (std::vector<double>{0.5, 2.0}));
    EXPECT_EQ(attributes["links"][0]["rate"], 1e-3);

    // Without attribute options the defaults apply to every node and every link.
    const json defaults = saved("--node-repair-rate 0.5 --link-repair-rate 0.1");
    EXPECT_EQ(repairs(defaults["nodes"]), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(repairs(defaults["links"]), (std::vector<double>{0.1, 0.1}));

    // Without any repair option, no element of the saved network carries a repair rate.
    const json none = saved("");
    EXPECT_THAT(none.dump(), testing::Not(HasSubstr("repair_rate")));

    // c is the third node in the file and has no mttr, and no default is given. The message names
    // the element, then suggests the option that would fill the gap.
    const Result missing = RunCli("--network " + path + " --start 0 --end 2 --node-mttr-attribute mttr");
    EXPECT_EQ(missing.code, 2);
    EXPECT_THAT(missing.err, HasSubstr("'" + path + "' has an error at node 3: the node '2' (c) has no value of the "
                                       "attribute 'mttr' (--node-mttr-attribute)"));
    EXPECT_THAT(missing.err, HasSubstr("--node-repair-rate"));
}

// A file from someone else's hands: its ids and labels may hold what moves a
// terminal's cursor, clears its screen or retitles its window, and its values
// may be megabytes long.
TEST(GeneralCli, HostileFilesGiveShortMessagesAndReportsWithoutControlCharacters)
{
    const std::string clear = "\x1b[2J", title = "\x1b]0;owned\x07";
    const std::string pajek = Scratch("hostile.net");
    // Vertex 1's label starts with the screen-clear sequence, and vertex 2's label is the
    // window-title sequence. The edge 3 3 joins a node to itself.
    std::ofstream(pajek) << "*Vertices 3\n1 \"" << clear << "plant\"\n2 \"" << title << "\"\n3 depot\n*Edges\n"
                         << "1 2 rate 1e-4\n2 3 rate 2e-4\n3 3\n";
    const std::string edges = Scratch("hostile.edges"), bad_edges = Scratch("hostile-rate.edges");
    // The node name a is followed by the clear sequence. In the bad file, that node's link has
    // rate -1.
    std::ofstream(edges) << "a" << clear << " b 1e-4\nb c 2e-4\n";
    std::ofstream(bad_edges) << "a" << clear << " b -1\n";
    const std::string csv = Scratch("hostile.csv");
    // The rate field holds 10 << 20 = 10,485,760 sevens followed by an x.
    std::ofstream(csv) << "source,target,rate\na,b," << std::string(10 << 20, '7') << "x\n";
    const std::string deep = Scratch("hostile.json");
    // nodes holds 100000 nested arrays, far deeper than the limit of 64 that the message names.
    std::ofstream(deep) << "{\"format\": \"velmira-network\", \"version\": 2, \"nodes\": " << std::string(100000, '[')
                        << std::string(100000, ']') << ", \"links\": []}";
    const std::string ten = Scratch("hostile-ten.json");
    // A ten-node file whose link_rate is nested 52000 deep.
    std::ofstream(ten) << "{\"connectivity\": [], \"node_rates\": [], \"link_rate\": " << std::string(52000, '[')
                       << std::string(52000, ']') << "}";

    // Terminals 1 and 3 are Pajek vertex numbers. Importance at 1000 makes the text report list
    // every element.
    const std::string run = " --start 1 --end 3 --seed 1 --trials 100 --exact --importance 1000";
    const Result text = RunCli("--network " + pajek + run);
    ASSERT_EQ(text.code, 0) << text.err;
    // The control bytes appear as printable text, a backslash followed by x1b, in the text report.
    EXPECT_THAT(text.out, HasSubstr("Start node     \\x1b[2Jplant (1)"));
    EXPECT_THAT(text.out, HasSubstr("\\x1b]0;owned\\x07 (2)"));  // in the importance table
    EXPECT_THAT(text.err, HasSubstr("left out a link from a node to itself"));
    const Result as_json = RunCli("--network " + pajek + run + " --json");
    ASSERT_EQ(as_json.code, 0) << as_json.err;
    EXPECT_EQ(json::parse(as_json.out)["parameters"]["start_label"], clear + "plant");
    EXPECT_THAT(as_json.out, HasSubstr("\\u001b[2Jplant"));

    const struct {
        std::string args;
        int code;
        std::string says;
    } refused[] = {
        {"--network " + bad_edges + " --start b --end c", 2, "the link a\\x1b[2J - b gets the failure rate -1"},
        {"--network " + edges + " --start 'a" + clear + "' --end nowhere", 2, "its 3 nodes are a\\x1b[2J, b, c"},
        {"--network " + edges + " --start 'a" + title + "' --end c", 2, "the start node 'a\\x1b]0;owned\\x07'"},
        {"--network " + csv + " --start a --end b", 2, "has '7777777"},
        {"--network " + deep + " --start a --end b", 2, "nests arrays and objects more than 64 deep at nodes[0][0]"},
        {"--network " + ten, 2, "more than 64 deep at link_rate[0][0]"},
        {"--network " + pajek + " --terminals 1,,3", 2, "--terminals: '1,,3' names no node in place 2 of 3"},
        {"--network " + pajek + " --terminals 1,3,", 2, "names no node in place 3 of 3"},
    };
    // Each refusal: the exit code and its message, stderr under 600 bytes even for the 10 MB
    // field, and no ESC or BEL byte in any output.
    for (const auto& r : refused) {
        const Result result = RunCli(r.args);
        EXPECT_EQ(result.code, r.code) << r.args.substr(0, 200) << ": " << result.err.substr(0, 300);
        EXPECT_THAT(result.err, HasSubstr(r.says)) << r.args.substr(0, 200);
        EXPECT_LT(result.err.size(), 600u) << r.args.substr(0, 200);
        // The accepted Pajek run's output is checked again on each pass along with this refusal's.
        for (const std::string& out : {text.out, text.err, result.out, result.err})
            EXPECT_EQ(out.find_first_of("\x1b\x07"), std::string::npos) << r.args.substr(0, 200);
    }
}

// The numbers of a row whose element is named name, after the name.
std::vector<std::string> NumbersAfter(const std::string& report, const std::string& name)
{
    std::istringstream lines(report);
    std::vector<std::string> numbers;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0) {
            // The text after the name is split on whitespace, so the numbers are compared however
            // far the name pushes them.
            std::istringstream words(line.substr(name.size()));
            for (std::string word; words >> word;) numbers.push_back(word);
            break;
        }
    return numbers;
}

TEST(GeneralCli, ALongNameKeepsEveryNumberOfItsRow)
{
    const std::string long_name(300, 'x');
    const std::string run = " --start a --end z --seed 1 --trials 100 --exact --importance 1000";
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "b" : long_name;
        const std::string path = Scratch("long-name-" + std::to_string(i) + ".edges");
        // Triangle a - name - z plus the link a - z, with the same rates in both files. Only the
        // middle node's name differs, so the rows of link a - name must hold the same numbers.
        std::ofstream(path) << "a " << name << " 1e-4\n" << name << " z 2e-4\na z 3e-4\n";
        const Result r = RunCli("--network " + path + run);
        ASSERT_EQ(r.code, 0) << r.err;
        reports[i] = r.out;
    }
    const std::vector<std::string> short_row = NumbersAfter(reports[0], "link a - b");
    // If the short row had fewer than five numbers, the comparison with the long one would prove
    // little.
    ASSERT_EQ(short_row.size(), 5u) << reports[0];  // the rate, Birnbaum, criticality, RAW, RRW
    EXPECT_EQ(NumbersAfter(reports[1], "link a - " + long_name), short_row);
}

TEST(GeneralCli, NodesInSeparatePartsAreRefusedWithBothParts)
{
    const std::string path = Scratch("apart.edges");
    // a - b - c and x - y share no link, so a and y cannot be joined.
    std::ofstream(path) << "a b 1e-3\nb c 1e-3\nx y 1e-3\n";
    const Result r = RunCli("--network " + path + " --start a --end y --seed 1");
    // Code 1, as for the start equal to the end: the options are valid, but the network leaves
    // nothing to compute.
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("they lie in separate parts, 'a' in one of 3 nodes (a, b, c) and 'y' in one of "
                                 "2 nodes (y, x)"));
}

#ifdef VELMIRA_CLI_CAN_PLOT
TEST(GeneralCli, PlotsTheSurvivalCurveAndWritesItsCsv)
{
    const std::string png = Scratch("survival.png"), csv = Scratch("survival.csv");
    const Result r = RunCli("--network " + kExamples + "/network.graphml --start plant --end depot --seed 3 --times 100 --plot " +
                            png + " --csv " + csv);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream picture(png, std::ios::binary);
    std::string header(24, '\0');
    picture.read(&header[0], 24);
    // A PNG file starts with byte 0x89 followed by PNG. Its IHDR chunk holds the width at byte 16
    // and the height at byte 20, each as four big-endian bytes.
    ASSERT_EQ(header.substr(1, 3), "PNG");
    const auto big_endian = [&header](size_t at) {
        return (uint32_t(uint8_t(header[at])) << 24) | (uint32_t(uint8_t(header[at + 1])) << 16) |
               (uint32_t(uint8_t(header[at + 2])) << 8) | uint32_t(uint8_t(header[at + 3]));
    };
    // 2 × 408 = 816 pixels wide and 2 × 288 = 576 high.
    EXPECT_EQ(big_endian(16), 2u * 408u);
    EXPECT_EQ(big_endian(20), 2u * 288u);
    std::ifstream rows(csv);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "series,x,y,low,high,relative_error,estimator") << "with --times, U(t) and its estimator too";
    int survival = 0, reliability = 0, unreliability = 0, mttf = 0;
    // Rows are counted by their leading series name. Unreliability rows must have six commas, the
    // header's seven columns. The mttf row must name the permutation estimator.
    while (std::getline(rows, line)) {
        survival += line.rfind("survival,", 0) == 0;
        reliability += line.rfind("reliability,100,", 0) == 0;
        unreliability += line.rfind("unreliability,100,", 0) == 0 && std::count(line.begin(), line.end(), ',') == 6;
        mttf += line.rfind("mttf,,", 0) == 0 && line.find(",permutation") != std::string::npos;
    }
    // 101 rows for the survival series, and one row each for reliability and unreliability at t =
    // 100.
    EXPECT_EQ(survival, 101);
    EXPECT_EQ(reliability, 1);
    EXPECT_EQ(unreliability, 1);
    EXPECT_EQ(mttf, 1);
}
#endif

namespace {

// Two links in series, each failing and repaired at its own rates: the
// connection is up while both are, so A = A1 A2, it goes down at the rate
// λ1 + λ2 while up (ω = A (λ1 + λ2), MUT = 1 / (λ1 + λ2)), and
// A(t) = A1(t) A2(t).
struct RepairedSeries {
    // A1 = 0.05 / 0.052 ≈ 0.9615 and A2 = 0.2 / 0.2005 ≈ 0.9975, so A ≈ 0.9591. λ1 + λ2 = 2.5e-3
    // gives MUT = 400 and ω ≈ 0.0024.
    double l1 = 2e-3, m1 = 0.05, l2 = 5e-4, m2 = 0.2;
    std::string File() const
    {
        const std::string path = Scratch("repaired-series.json");
        // Nodes a, b and c have no rates. Each link carries rate and repair_rate, streamed with
        // the stream's default six significant digits, which hold these values exactly.
        std::ofstream(path) << "{\"format\": \"velmira-network\", \"version\": 2, \"nodes\": [{\"id\": \"a\"}, "
                               "{\"id\": \"b\"}, {\"id\": \"c\"}], \"links\": ["
                            << "{\"from\": \"a\", \"to\": \"b\", \"rate\": " << l1 << ", \"repair_rate\": " << m1
                            << "}, {\"from\": \"b\", \"to\": \"c\", \"rate\": " << l2 << ", \"repair_rate\": " << m2
                            << "}]}";
        return path;
    }
    // One element that starts up: 1 at t = 0, falling towards m / (l + m) at the rate l + m.
    static double At(double l, double m, double t) { return m / (l + m) + l / (l + m) * std::exp(-(l + m) * t); }
    // Steady state of the series: the product of the two links' availabilities.
    double A() const { return m1 / (l1 + m1) * m2 / (l2 + m2); }
};

}  // namespace

// --availability reports the steady state and A(t) of a repairable network in
// the JSON, the text and the CSV, each element's part with --importance, and
// a note where no element is repaired.
TEST(GeneralCli, AvailabilityOfARepairableNetwork)
{
    const RepairedSeries s;
    const std::string csv = Scratch("availability.csv");
    // The last time, 200, is also the horizon of the trials with repair checked below.
    const std::string run = "--network " + s.File() + " --start a --end c --seed 2 --trials 20000 --times 10,200";
    const Result r = RunCli(run + " --availability --importance --json --csv " + csv);
    ASSERT_EQ(r.code, 0) << r.err;
    const json a = json::parse(r.out)["availability"];
    const double tight = 1e-12;
    EXPECT_NEAR(a["A"].get<double>(), s.A(), tight);
    EXPECT_NEAR(a["U"].get<double>(), 1 - s.A(), tight);
    EXPECT_NEAR(a["failure_frequency"].get<double>(), s.A() * (s.l1 + s.l2), tight);
    EXPECT_NEAR(a["MUT"].get<double>(), 1 / (s.l1 + s.l2), 1e-9);
    // MDT = U / ω ≈ 0.0409 / 0.0024 ≈ 17.0 hours.
    EXPECT_NEAR(a["MDT"].get<double>(), (1 - s.A()) / (s.A() * (s.l1 + s.l2)), 1e-9);
    // 8760 hours in a year times U gives about 358 hours.
    EXPECT_NEAR(a["downtime_per_year"].get<double>(), 8760 * (1 - s.A()), 1e-9);
    ASSERT_EQ(a["curve"].size(), 2u);
    for (const json& point : a["curve"]) {
        const double t = point[0].get<double>();
        EXPECT_NEAR(point[1].get<double>(), RepairedSeries::At(s.l1, s.m1, t) * RepairedSeries::At(s.l2, s.m2, t), tight)
            << t;
    }
    // The trials with repair to the last time: from all up, the series first
    // fails after 1 / (λ1 + λ2); A(200) and the first failure within their intervals.
    const json trials = json::parse(r.out)["availability_trials"];
    EXPECT_EQ(trials["trials"], 20000);
    EXPECT_EQ(trials["horizon"], 200);
    EXPECT_LT(trials["MTTFF_ci95"][0].get<double>(), 1 / (s.l1 + s.l2));
    EXPECT_GT(trials["MTTFF_ci95"][1].get<double>(), 1 / (s.l1 + s.l2));
    const double a200 = RepairedSeries::At(s.l1, s.m1, 200) * RepairedSeries::At(s.l2, s.m2, 200);
    EXPECT_LT(trials["A_ci95"][0].get<double>(), a200);
    EXPECT_GT(trials["A_ci95"][1].get<double>(), a200);
    // With 20000 trials the interval for A(200) must be narrower than 0.01.
    EXPECT_LT(trials["A_ci95"][1].get<double>() - trials["A_ci95"][0].get<double>(), 0.01);
    ASSERT_EQ(a["importance"].size(), 2u);
    // In series each link's availability importance is the other's
    // availability: the link whose partner is the more available comes first.
    EXPECT_EQ(a["importance"][0]["element"], "link a - b");
    // a - b's importance is b - c's availability, about 0.9975. b - c's is a - b's, about 0.9615.
    // That is why a - b comes first.
    EXPECT_NEAR(a["importance"][0]["importance"].get<double>(), s.m2 / (s.l2 + s.m2), tight);
    EXPECT_NEAR(a["importance"][1]["importance"].get<double>(), s.m1 / (s.l1 + s.m1), tight);
    std::ifstream in(csv);
    const std::string rows((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The CSV gains availability rows at each time and an mut row with an empty x.
    EXPECT_THAT(rows, HasSubstr("\navailability,10,"));
    EXPECT_THAT(rows, HasSubstr("\nmut,,"));
    const Result text = RunCli(run + " --availability");
    EXPECT_THAT(text.out, ::testing::ContainsRegex("Availability +0\\.9"));
    // MUT = 1 / 0.0025 = 400 in the text report.
    EXPECT_THAT(text.out, HasSubstr("Mean up time   400"));
    EXPECT_THAT(text.out, HasSubstr("Trials with repair, 20000 to t = 200:"));

    // The example network has no repair rates, so --availability gives only a note.
    const Result none = RunCli("--network " + kExamples + "/network.json --start plant --end depot --seed 2 "
                               "--trials 200 --availability --json");
    ASSERT_EQ(none.code, 0) << none.err;
    const json j = json::parse(none.out);
    EXPECT_FALSE(j.contains("availability"));
    EXPECT_THAT(j["availability_note"].get<std::string>(), HasSubstr("no node or link of the network has a repair rate"));
    // Default repair rates give every element of the example a repair rate, so A is just below 1.
    const Result defaults = RunCli("--network " + kExamples + "/network.json --start plant --end depot --seed 2 "
                                   "--trials 200 --availability --node-repair-rate 0.1 --link-repair-rate 0.05 --json");
    ASSERT_EQ(defaults.code, 0) << defaults.err;
    const double A = json::parse(defaults.out)["availability"]["A"].get<double>();
    EXPECT_GT(A, 0.99);
    EXPECT_LT(A, 1.0);
}

// The trials with repair split into parts and merged are the whole run's, bit
// for bit; a part of a run at other times is refused.
TEST(GeneralCli, TrialsWithRepairInPartsMergeIntoTheWholeRun)
{
    const RepairedSeries s;
    const std::string network = "--network " + s.File() + " --start a --end c";
    // 3001 trials do not divide evenly by 3.
    const std::string run = network + " --seed 4 --trials 3001 --availability";
    const Result whole = RunCli(run + " --times 10,200 --json");
    ASSERT_EQ(whole.code, 0) << whole.err;
    std::string parts;
    for (int k = 1; k <= 3; ++k) {
        const std::string part = Scratch("repair-part" + std::to_string(k) + ".json");
        const Result r = RunCli(run + " --times 10,200 --part " + std::to_string(k) + "/3 --part-out " + part);
        ASSERT_EQ(r.code, 0) << r.err;
        parts += " " + part;
    }
    // The merge must be given the network, the times and --availability again to rebuild both
    // availability blocks.
    const Result merged = RunCli("--merge" + parts + " " + network + " --times 10,200 --availability --json");
    ASSERT_EQ(merged.code, 0) << merged.err;
    ASSERT_TRUE(json::parse(whole.out).contains("availability_trials"));
    // The trials with repair and the exact availability must both equal the whole run's.
    EXPECT_EQ(json::parse(merged.out)["availability_trials"], json::parse(whole.out)["availability_trials"]);
    EXPECT_EQ(json::parse(merged.out)["availability"], json::parse(whole.out)["availability"]);

    const std::string other = Scratch("repair-other.json");
    // This part ran to 300 rather than 200, so its samples lie at other times than the other two
    // parts'.
    ASSERT_EQ(RunCli(run + " --times 10,300 --part 3/3 --part-out " + other).code, 0);
    const Result refused = RunCli("--merge " + Scratch("repair-part1.json") + " " + Scratch("repair-part2.json") + " " +
                                  other + " " + network + " --times 10,200 --availability");
    EXPECT_NE(refused.code, 0);
    EXPECT_THAT(refused.err, HasSubstr("holds rare-event samples at other times"));
}

// A pair of links repaired far faster than they fail: the first failure lies
// past what trials simulate, and the exact availability stands alone with a note.
TEST(GeneralCli, TrialsWithRepairTooLongLeaveTheExactAvailabilityAlone)
{
    const std::string path = Scratch("fast-repair.json");
    // Two parallel a - b links, each repaired at 1e4 and failing at 1e-3. Both are down at once so
    // rarely that the trials do not simulate out to it.
    std::ofstream(path) << "{\"format\": \"velmira-network\", \"version\": 2, \"nodes\": [{\"id\": \"a\"}, {\"id\": \"b\"}], "
                           "\"links\": [{\"from\": \"a\", \"to\": \"b\", \"rate\": 1e-3, \"repair_rate\": 1e4}, "
                           "{\"from\": \"a\", \"to\": \"b\", \"rate\": 1e-3, \"repair_rate\": 1e4}]}";
    const Result r = RunCli("--network " + path + " --start a --end b --trials 4 --seed 1 --times 10 --availability --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out);
    // The trials with repair are left out with a note, although the run asked for only four
    // trials.
    EXPECT_FALSE(j.contains("availability_trials"));
    EXPECT_THAT(j["availability_trials_note"].get<std::string>(), HasSubstr("its first failure lies too far out"));
    // u = 1e-3 / (1e-3 + 1e4) ≈ 1e-7 per link. The pair is down only when both are, so U = u² ≈
    // 1e-14.
    const double u = 1e-3 / (1e-3 + 1e4);
    EXPECT_NEAR(j["availability"]["U"].get<double>(), u * u, 1e-12 * u * u);
}

// More than two terminals: the trials, the exact diagram and the availability join them all.
// Two given as terminals are the start and the end; every node of a cycle of
// perfect nodes stays joined while at most one link has failed; what takes
// two is refused.
// The parts of a run of more than two terminals name them all; merged, with
// or without the network, they give the whole run's report.
TEST(GeneralCli, PartsOfATerminalRunMergeIntoTheWholeRun)
{
    const std::string cycle = Scratch("cycle5.edges");
    {
        std::ofstream out(cycle);
        // A cycle of five nodes n0 to n4 with links at 2e-3. The nodes have no rates.
        for (int v = 0; v < 5; ++v) out << "n" << v << " n" << (v + 1) % 5 << " 2e-3\n";
    }
    const std::string run = "--network " + cycle + " --terminals n0,n2,n3 --seed 9 --trials 5001 --times 50,300";
    const Result whole = RunCli(run + " --exact --json");
    ASSERT_EQ(whole.code, 0) << whole.err;
    std::string parts;
    for (int k = 1; k <= 3; ++k) {
        const std::string part = Scratch("terminals" + std::to_string(k) + ".json");
        const Result r = RunCli(run + " --part " + std::to_string(k) + "/3 --part-out " + part);
        ASSERT_EQ(r.code, 0) << r.err;
        // Every part file records all three terminals in the order they were given.
        EXPECT_EQ(json::parse(std::ifstream(part))["terminals"], json::parse(R"(["n0", "n2", "n3"])"));
        // Each name is put in front, so the list reads part 3, 2, 1.
        parts = " " + part + parts;
    }
    const Result merged = RunCli("--merge" + parts + " --network " + cycle + " --times 50,300 --exact --json");
    ASSERT_EQ(merged.code, 0) << merged.err;
    // With the network and --exact, the merge must equal the whole run's raw JSON, parameters
    // included.
    EXPECT_EQ(json::parse(merged.out), json::parse(whole.out));
    // Without the network the merge has no counts and no exact values, so those keys are removed
    // from the reference.
    const Result alone = RunCli("--merge" + parts + " --times 50,300 --json");
    ASSERT_EQ(alone.code, 0) << alone.err;
    json a = Results(whole.out);
    a.erase("node_count");
    a.erase("link_count");
    a.erase("exact");
    EXPECT_EQ(Results(alone.out), a);
    EXPECT_EQ(json::parse(alone.out)["parameters"]["terminals"], json::parse(R"(["n0", "n2", "n3"])"));
    EXPECT_THAT(RunCli("--merge" + parts + " --times 50").out, HasSubstr("Terminals      n0, n2, n3"));
    // A part of a start and end run on the same network with the same seed. Its terminals differ,
    // so mixing it with the others is refused with code 2.
    const Result pair = RunCli("--network " + cycle + " --start n0 --end n2 --seed 9 --trials 5001 --part 1/3 "
                               "--part-out " + Scratch("pair1.json"));
    ASSERT_EQ(pair.code, 0) << pair.err;
    const Result mixed = RunCli("--merge " + Scratch("pair1.json") + parts);
    EXPECT_EQ(mixed.code, 2);
    EXPECT_THAT(mixed.err, HasSubstr("comes from another network or other nodes"));
}

TEST(GeneralCli, TerminalsThatMustStayJoined)
{
    const std::string cycle = Scratch("cycle6.edges");
    {
        std::ofstream out(cycle);
        // Six nodes in a cycle of links at 1e-3.
        for (int v = 0; v < 6; ++v) out << v << " " << (v + 1) % 6 << " 1e-3\n";
    }
    const std::string common = " --seed 5 --trials 40000 --times 100,400 --json";
    const Result pair = RunCli("--network " + cycle + " --start 0 --end 3" + common);
    // --terminals with two nodes must run exactly as --start and --end.
    const Result two = RunCli("--network " + cycle + " --terminals 0,3" + common);
    ASSERT_EQ(two.code, 0) << two.err;
    EXPECT_EQ(Results(two.out), Results(pair.out));

    const Result all = RunCli("--network " + cycle + " --all-terminal" + common);
    ASSERT_EQ(all.code, 0) << all.err;
    const json j = json::parse(all.out);
    EXPECT_EQ(j["parameters"]["terminals"].size(), 6u);
    EXPECT_FALSE(j["parameters"].contains("start"));
    for (const json& r : j["reliability"]) {
        // A cycle keeps every node joined with all links up or one down: p^6 + 6 p^5 q.
        const double p = std::exp(-1e-3 * r["t"].get<double>()), q = 1 - p;
        const double exact = std::pow(p, 6) + 6 * std::pow(p, 5) * q;
        EXPECT_LT(r["ci95"][0].get<double>(), exact) << r["t"];
        EXPECT_GT(r["ci95"][1].get<double>(), exact) << r["t"];
    }
    // Listing all six nodes as terminals must equal --all-terminal.
    EXPECT_EQ(Results(RunCli("--network " + cycle + " --terminals 0,1,2,3,4,5" + common).out), Results(all.out));
    // The exact diagram of all six: R(t) the closed form's, within the trials' intervals.
    const Result exact = RunCli("--network " + cycle + " --all-terminal --exact --importance 100" + common);
    ASSERT_EQ(exact.code, 0) << exact.err;
    const json e = json::parse(exact.out)["exact"];
    for (const json& point : e["curve"]) {
        const double p = std::exp(-1e-3 * point[0].get<double>()), q = 1 - p;
        EXPECT_NEAR(point[1].get<double>(), std::pow(p, 6) + 6 * std::pow(p, 5) * q, 1e-12) << point[0];
    }
    // Each link of the cycle matters alike: working, the other five may lose
    // one; failed, they must all work: 5 p^4 q.
    const double p100 = std::exp(-0.1);
    const json importance = json::parse(exact.out)["importance"];
    ASSERT_EQ(importance.size(), 6u);
    for (const json& element : importance)
        EXPECT_NEAR(element["birnbaum"].get<double>(), 5 * std::pow(p100, 4) * (1 - p100), 1e-12) << element["element"];
    EXPECT_THAT(RunCli("--network " + cycle + " --all-terminal --seed 1 --trials 10").out,
                HasSubstr("Terminals      all 6 nodes"));
    EXPECT_THAT(RunCli("--network " + cycle + " --terminals 0,2,4 --seed 1 --trials 10").out,
                HasSubstr("Terminals      0, 2, 4"));

    // The availability of all six, each link up with A = mu / (lambda + mu):
    // all up, or all but one; the trials with repair take two terminals.
    const Result available =
        RunCli("--network " + cycle + " --all-terminal --availability --link-repair-rate 0.05" + common);
    ASSERT_EQ(available.code, 0) << available.err;
    const double up = 0.05 / (1e-3 + 0.05);
    EXPECT_NEAR(json::parse(available.out)["availability"]["A"].get<double>(),
                std::pow(up, 6) + 6 * std::pow(up, 5) * (1 - up), 1e-15);
    // The exact availability is still reported. Only the trials with repair are skipped, since
    // they need two terminals.
    EXPECT_THAT(available.err, HasSubstr("no trials with repair: the trials with repair take two terminals"));

    // Refused: --start beside --terminals, a node 9 that is not in the network, and 2 named twice.
    const struct {
        std::string args, says;
    } refused[] = {
        {" --terminals 0,2,4 --start 0", "replaces --start and --end"},
        {" --terminals 0,2,9", "terminal"},
        {" --terminals 0,2,2", "2"},
    };
    for (const auto& r : refused) {
        // Only ten trials, so a run that is wrongly accepted ends quickly and fails the exit code
        // check.
        const Result result = RunCli("--network " + cycle + r.args + " --trials 10");
        EXPECT_NE(result.code, 0) << r.args;
        EXPECT_THAT(result.err, HasSubstr(r.says)) << r.args;
    }
}

// With --times a run of more than two terminals gets U(t) and the MTTF from
// the rare-event estimators, as a pair does, where the trials see no failure.
TEST(GeneralCli, TerminalsGetTheRareEventEstimators)
{
    const std::string cycle = Scratch("cycle6-rare.edges");
    {
        std::ofstream out(cycle);
        for (int v = 0; v < 6; ++v) out << v << " " << (v + 1) % 6 << " 1e-3\n";
    }
    // Times 0.1 and 10: q is about 1e-4 and 1e-2 per link.
    const std::string common = " --seed 5 --trials 20000 --times 0.1,10 --json";
    // All six stay joined while at most one link fails; the failure after
    // which they are split is always the second, so the estimates have no spread.
    const Result all = RunCli("--network " + cycle + " --all-terminal" + common);
    ASSERT_EQ(all.code, 0) << all.err;
    const json j = json::parse(all.out);
    ASSERT_EQ(j["unreliability"].size(), 2u);
    for (const json& u : j["unreliability"]) {
        const double t = u["time"].get<double>();
        // expm1 keeps q's digits where 1 - p would lose them.
        const double p = std::exp(-1e-3 * t), q = -std::expm1(-1e-3 * t);
        double exact = 0.0;  // 1 - R loses its digits here
        // choose starts at C(6,2) = 15 and steps by choose × (6 - k) / (k + 1) to 20, 15, 6, 1.
        // The sum is the probability that two or more links have failed.
        for (int k = 2, choose = 15; k <= 6; choose = choose * (6 - k) / (k + 1), ++k)
            exact += choose * std::pow(q, k) * std::pow(p, 6 - k);
        EXPECT_NEAR(u["U"].get<double>(), exact, 1e-9 * exact) << t;
        EXPECT_NE(u["estimator"], "crude") << t;
    }
    // The first of six links fails after 1000 / 6 on average, then the first of the remaining five
    // after 1000 / 5, for 366.67 in all.
    EXPECT_NEAR(j["MTTF_estimate"]["MTTF"].get<double>(), 1e3 * (1.0 / 6 + 1.0 / 5), 1e-6);
    const json crude = json::parse(RunCli("--network " + cycle + " --all-terminal --estimator crude" + common).out);
    EXPECT_EQ(crude["unreliability"][0]["U"].get<double>(), 0.0);  // U = 1.5E-7: no trial fails by 0.1
    const Result text = RunCli("--network " + cycle + " --all-terminal --seed 5 --trials 2000 --times 0.1");
    // The text report names the estimator, and the value 366.666 traced above appears there too.
    EXPECT_THAT(text.out, HasSubstr("MTTF (permutation) 366.666"));
    EXPECT_THAT(text.out, HasSubstr("U(t)"));

    // 0, 2 and 4 stay joined while at most one of the three two-link arcs
    // between them is broken: R = a^3 + 3 a^2 (1 - a), a = p^2.
    for (const char* estimator : {"permutation", "turnip"}) {
        const Result three =
            RunCli("--network " + cycle + " --terminals 0,2,4 --estimator " + estimator + common);
        ASSERT_EQ(three.code, 0) << three.err;
        const json parsed = json::parse(three.out);  // kept: a range-for over a temporary's member dangles
        for (const json& u : parsed["unreliability"]) {
            const double t = u["time"].get<double>();
            // a = p² is one two-link arc up, and b = 1 - a comes from expm1 for the same reason as
            // q above.
            const double a = std::exp(-2e-3 * t), b = -std::expm1(-2e-3 * t);
            // Since (a + b)^3 = 1, U = 1 - a^3 - 3a^2 b = 3ab^2 + b^3, the chance that two or
            // three arcs are broken.
            const double exact = 3 * a * b * b + b * b * b;
            // Half the width of the 95% interval. 2.3 half-widths allow some margin beyond the
            // interval itself.
            const double half = (u["U_ci95"][1].get<double>() - u["U_ci95"][0].get<double>()) / 2;
            EXPECT_NEAR(u["U"].get<double>(), exact, 2.3 * half) << estimator << " at " << t;
            EXPECT_LT(u["relative_error"].get<double>(), 0.05) << estimator << " at " << t;
            // The forced estimator must be the one reported at every time.
            EXPECT_EQ(u["estimator"], estimator);
        }
    }
}

}  // namespace
}  // namespace velmira
