// Runs the velmira-cli executable as a user would and checks what it prints and
// how it exits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>
#include <string>

#include <filesystem>
#include <thread>

#include <boost/math/policies/error_handling.hpp>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chart/chart_size.h"
#include "tests/cli/run_cli.h"
#include "cli/last_resort.h"
#include "cli/report.h"
#include "files/network_file.h"
#include "model/chart_series_filler.h"
#include "model/chart_series_value.h"
#include "model/network.h"

using namespace velmira;

namespace {

using ::testing::HasSubstr;

// Two runs with one seed must print identical JSON. The default network between its default nodes
// gives 67 paths and 27 elements, 17 of them links.
TEST(Cli, JsonRunIsReproducibleAndReadsBackExactly)
{
    const Result a = RunCli("--seed 1 --json --paths");
    const Result b = RunCli("--seed 1 --json --paths");
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    const auto j = nlohmann::json::parse(a.out);
    EXPECT_EQ(j["parameters"]["seed"], 1);
    EXPECT_EQ(j["parameters"]["repair"], false);
    // The repair rate is reported even with repair off, and it must read back as exactly the
    // double 0.0007.
    EXPECT_EQ(j["parameters"]["repair_rate"].get<double>(), 0.0007);
    EXPECT_EQ(j["path_count"], 67);
    EXPECT_EQ(j["element_count"], 27);
    EXPECT_EQ(j["link_count"], 17);
    EXPECT_EQ(j["paths"].size(), 67u);
    // The 67th path in listed order, paths[66], runs 0, 7, 8.
    EXPECT_EQ(j["paths"][66], nlohmann::json::parse("[0, 7, 8]"));
    EXPECT_EQ(j["bars"].size(), 20u);
    const size_t line = j["line"].size();
    EXPECT_TRUE(line == 100 || line == 101);
    const double tmax = j["statistics"]["Tmax"].get<double>();
    EXPECT_GT(tmax, j["statistics"]["Tc"].get<double>());
    // 17 significant digits: the text form of Tmax reads back to the same double
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", tmax);
    // The key, one space and the 17-digit text must appear verbatim, so the writer prints Tmax at
    // full round-trip precision.
    EXPECT_THAT(a.out, HasSubstr(std::string("\"Tmax\": ") + text));
}

// --exact adds the exact values and what the trials say, and changes nothing else.
TEST(Cli, ExactAddsTheTruthBesideTheRun)
{
    const Result plain = RunCli("--seed 3 --trials 2000 --json");
    const Result exact = RunCli("--seed 3 --trials 2000 --json --exact");
    ASSERT_EQ(exact.code, 0) << exact.err;
    auto with = nlohmann::json::parse(exact.out);
    const auto without = nlohmann::json::parse(plain.out);
    const double mttf = with["exact"]["MTTF"].get<double>();
    // The exact MTTF of the default network, pinned to a thousandth.
    EXPECT_NEAR(mttf, 6233.285, 0.001);
    const auto& line = with["line"];
    const auto& curve = with["exact"]["curve"];
    const auto& unreliability = with["exact"]["unreliability"];
    const auto& survival = with["survival"];
    // The exact curve, the exact unreliability and the trial survival all share the line's x
    // values point for point.
    ASSERT_EQ(curve.size(), line.size());
    ASSERT_EQ(unreliability.size(), line.size());
    ASSERT_EQ(survival.size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(curve[i][0], line[i][0]);
        EXPECT_EQ(unreliability[i][0], line[i][0]);
        // Summed on its own, 1 - R agrees with R to R's rounding.
        EXPECT_NEAR(unreliability[i][1].get<double>(), 1.0 - curve[i][1].get<double>(), 1e-15) << i;
        EXPECT_EQ(survival[i][0], line[i][0]);
        // Paths taken as independent overstate the truth, never understate it.
        EXPECT_LE(curve[i][1].get<double>(), line[i][1].get<double>() + 1e-12) << i;
        // Trial survival at each x is a count of surviving trials over 2000, so times 2000 it must
        // be whole; for example, 0.4235 gives 847.
        const double share = survival[i][1].get<double>() * 2000;
        EXPECT_EQ(share, std::round(share)) << "a share of 2000 trials";
    }
    EXPECT_EQ(curve[0][1], 1.0);
    EXPECT_EQ(unreliability[0][1], 0.0);
    const double tc = with["statistics"]["Tc"].get<double>();
    const double low = with["Tc_ci95"][0].get<double>(), high = with["Tc_ci95"][1].get<double>();
    EXPECT_LT(low, tc);
    // The interval is symmetric about Tc: both half widths agree to a relative 1e-9.
    EXPECT_NEAR(tc - low, high - tc, 1e-9 * tc);
    // Erasing the three keys --exact adds must leave exactly the plain run's JSON, so no other
    // value changes.
    for (const char* added : {"exact", "Tc_ci95", "survival"}) with.erase(added);
    EXPECT_EQ(with, without);

    const Result one = RunCli("--seed 3 --trials 1 --json --exact");
    // A single trial gives no confidence interval, reported as null.
    EXPECT_TRUE(nlohmann::json::parse(one.out)["Tc_ci95"].is_null());

    // With repair on, the exact figures still describe the network without repair, and the text
    // says so.
    const Result text = RunCli("--seed 3 --trials 500 --repair 0.001 --exact");
    EXPECT_THAT(text.out, HasSubstr("Exact MTTF     6233.28531156"));
    EXPECT_THAT(text.out, HasSubstr("(the network without repair)"));
    EXPECT_THAT(text.out, HasSubstr("Tc 95 %        "));
    EXPECT_THAT(text.out, HasSubstr("       exact R       exact U      trials S\n"));
    // At x = 0 every column is 1 except U, which is printed in E notation as 0.
    EXPECT_THAT(text.out, HasSubstr("      1.000000      1.000000  0.000000e+00      1.000000\n"))
        << "at x = 0 nothing has failed, U in E notation";
}

TEST(Cli, ChooserIsAnOptionOfTheRun)
{
    const Result list = RunCli("--seed 9 --trials 300 --json");
    // List order is the default chooser: naming it changes no byte of the output.
    const Result named = RunCli("--seed 9 --trials 300 --json --chooser list");
    EXPECT_EQ(list.out, named.out);
    const Result proportional = RunCli("--seed 9 --trials 300 --json --chooser proportional");
    ASSERT_EQ(proportional.code, 0) << proportional.err;
    const auto j = nlohmann::json::parse(proportional.out);
    EXPECT_EQ(j["parameters"]["chooser"], "proportional");
    // The proportional chooser draws differently, so Tc differs for this seed, yet the same seed
    // reproduces it exactly.
    EXPECT_NE(j["statistics"]["Tc"], nlohmann::json::parse(list.out)["statistics"]["Tc"]);
    EXPECT_EQ(RunCli("--seed 9 --trials 300 --json --chooser proportional").out, proportional.out);
    const Result bad = RunCli("--chooser random");
    // An unknown chooser name is a command-line error, exit code 2, with the name quoted on
    // stderr.
    EXPECT_EQ(bad.code, 2);
    EXPECT_THAT(bad.err, HasSubstr("random"));
}

TEST(Cli, TextRunShowsRepairResultsOnlyWithRepair)
{
    const Result off = RunCli("--seed 5 --trials 500 --bars 4");
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_THAT(off.out, HasSubstr("Seed           5"));
    EXPECT_THAT(off.out, HasSubstr("Paths          67"));
    // Without repair the text shows no Kr line at all.
    EXPECT_THAT(off.out, ::testing::Not(HasSubstr("Kr")));
    const Result on = RunCli("--seed 5 --trials 500 --bars 4 --repair 0.01");
    ASSERT_EQ(on.code, 0) << on.err;
    // The repair rate of 0.01 given on the command line is shown as 0.005, the clamped value; Kr
    // and Trep then appear.
    EXPECT_THAT(on.out, HasSubstr("Repair         on, rate 0.005"));  // clamped
    EXPECT_THAT(on.out, HasSubstr("Kr "));
    EXPECT_THAT(on.out, HasSubstr("Trep "));
}

// --paths lists the paths in the text as in the JSON; without it the text is as it was.
TEST(Cli, PathsAreListedInTheTextToo)
{
    const Result plain = RunCli("--seed 5 --trials 50");
    const Result text = RunCli("--seed 5 --trials 50 --paths");
    const Result json = RunCli("--seed 5 --trials 50 --paths --json");
    ASSERT_EQ(text.code, 0) << text.err;
    // rfind(plain.out, 0) == 0 means the text starts with the plain output, so the paths are only
    // appended.
    ASSERT_EQ(text.out.rfind(plain.out, 0), 0u) << "the paths come after everything else";
    std::istringstream listed(text.out.substr(plain.out.size()));
    std::string line;
    // A blank line and then the heading separate the listing from the report.
    std::getline(listed, line);
    EXPECT_EQ(line, "");
    std::getline(listed, line);
    EXPECT_EQ(line, "Paths, node by node from the start");
    nlohmann::json paths = nlohmann::json::array();
    while (std::getline(listed, line)) {
        std::istringstream nodes(line);
        nlohmann::json path = nlohmann::json::array();
        // Each line's integers become one path, and the whole list must equal the JSON paths.
        for (int node; nodes >> node;) path.push_back(node);
        paths.push_back(path);
    }
    EXPECT_EQ(paths, nlohmann::json::parse(json.out)["paths"]);
    EXPECT_EQ(paths.size(), 67u);
}

// Runs without --seed started within one second each get a seed of their own.
TEST(Cli, RunsWithoutASeedGetSeedsOfTheirOwn)
{
    std::set<uint32_t> seeds;
    for (int run = 0; run < 5; ++run) {
        const Result r = RunCli("--trials 1 --json");
        ASSERT_EQ(r.code, 0) << r.err;
        seeds.insert(nlohmann::json::parse(r.out)["parameters"]["seed"].get<uint32_t>());
    }
    // A set drops duplicates, so any repeated seed among the five quick runs lowers the size below
    // 5.
    EXPECT_EQ(seeds.size(), 5u);
}

// Whatever escapes a run ends in a message and exit code 1, not an abort.
TEST(CliLastResort, EveryErrorEndsInAMessageAndExitCode1)
{
    // Each case gives the function ExitCodeOf runs, the code it must return and the text stderr
    // must contain, where an empty message means stderr stays empty.
    const struct {
        std::function<int()> run;
        int code;
        const char* message;
    } cases[] = {
        {[] { return 0; }, 0, ""},
        {[] { return 2; }, 2, ""},
        {[]() -> int { throw std::bad_alloc(); }, 1, "velmira-cli: out of memory"},
        {[]() -> int { throw boost::math::evaluation_error("Error in function f: the integral diverges"); }, 1,
         "velmira-cli: Error in function f: the integral diverges"},
        {[]() -> int { throw std::logic_error("vector::_M_range_check"); }, 1, "velmira-cli: vector::_M_range_check"},
        {[]() -> int { throw 42; }, 1, "velmira-cli: an unknown error stopped the run"},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        // Normal return codes pass through unchanged; each exception type, and even a thrown int,
        // ends in code 1.
        EXPECT_EQ(ExitCodeOf(c.run, err), c.code) << c.message;
        if (c.message[0])
            EXPECT_THAT(err.str(), HasSubstr(c.message));
        else
            EXPECT_EQ(err.str(), "");
    }
}

// A label with quotes, backslashes and control characters stays one JSON string.
TEST(CliReport, JsonStringsAreEscapedFully)
{
    ModelState state;
    ChartSeriesValue chart;
    ChartSeriesFiller sink(chart);
    // The label holds a quote, a backslash, a newline, a tab and the control bytes 0x01 and 0x1f.
    const std::string label = "a\"b\\c\nd\te\x01\x1f";
    SeriesPoint point{1.0, 0.5, {}};
    // Copies at most kLabelSize - 1 bytes; the label array starts zeroed by the {} above, so the
    // bytes after the copy end the string.
    label.copy(point.label, kLabelSize - 1);
    sink.AddPoint(Series::Bars, point, 0);
    std::ostringstream out;
    WriteJsonReport(out, RunReport{state, chart, 1, RunSummary{}}, false);
    const nlohmann::json j = nlohmann::json::parse(out.str());
    // Parsed back, the label must equal the original bytes exactly.
    EXPECT_EQ(j["bars"][0]["label"], label);
    EXPECT_THAT(out.str(), HasSubstr(R"("a\"b\\c\nd\te\u0001\u001f")"));
}

TEST(Cli, ExitCodesAndMessages)
{
    // In these cases, values the model refuses exit 1 and command lines that cannot be read exit
    // 2; the message must name the offending value.
    const struct {
        const char* args;
        int code;
        const char* message;
    } cases[] = {
        {"--seed 1 --start 3 --end 3", 1, "both 3"},
        {"--seed 1 --trials 0", 1, "number of trials is 0"},
        {"--seed 1 --bars 500", 1, "number of bars is 500"},
        {"--seed 1 --end 12", 1, "end node 12"},
        {"--bogus", 2, "--bogus"},
        {"--trials", 2, "trials"},
        {"--trials abc", 2, "abc"},
        {"--trials 99999999999", 2, "'99999999999' is not a valid integer value"},
        {"--trials 0x10", 2, "'0x10' is not a valid integer value"},
        {"--trials ''", 2, "'' is not a valid integer value"},
        {"--repair inf", 2, "'inf' is not a valid floating point value"},
        {"--repair 0,0007", 2, "'0,0007' is not a valid floating point value"},
        {"--network no/such/file.json", 2, "'no/such/file.json' cannot be read"},
        {"--seed 0x10", 2, "'0x10' is not a valid seed; allowed are whole numbers 0 to 4294967295"},
        {"--seed -1", 2, "'-1' is not a valid seed"},
        {"--seed 4294967296", 2, "'4294967296' is not a valid seed"},
        {"--seed 1.5", 2, "'1.5' is not a valid seed"},
        // An option that would do nothing is refused, not ignored.
        {"--seed 1 --plot-size 300x200", 2, "--plot-size requires --plot"},
        // The chooser's two names, exactly: not the numbers behind them, nor another case.
        {"--chooser LIST", 2, "'LIST' is not a chooser; allowed are list and proportional"},
        {"--chooser 0", 2, "'0' is not a chooser"},
        {"--chooser 1", 2, "'1' is not a chooser"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
        // No refusal prints anything on standard output.
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    // Spaces around a number and a leading plus sign are accepted.
    const Result spaces = RunCli("--seed 1 --trials ' 7 ' --bars +3");
    EXPECT_EQ(spaces.code, 0) << spaces.err;
    EXPECT_THAT(spaces.out, HasSubstr("Trials         7"));
    // Leading zeros are plain decimal, as in every other number.
    const Result decimal = RunCli("--seed 010 --trials 5 --json");
    EXPECT_EQ(decimal.code, 0) << decimal.err;
    // 010 reads as ten, not as octal eight.
    EXPECT_EQ(nlohmann::json::parse(decimal.out)["parameters"]["seed"], 10);
    const Result help = RunCli("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--network FILE", "--save-network FILE", "--plot FILE", "--csv FILE",
                               "--chooser list|proportional", "--plot-size WxH"})
        EXPECT_THAT(help.out, HasSubstr(option));
    EXPECT_THAT(help.out, ::testing::Not(HasSubstr("->"))) << "no mapping of the option library's own";
}

TEST(Cli, VersionFlagPrintsTheProjectVersionAndRunsNothing)
{
    const std::string expected = std::string("velmira-cli ") + VELMIRA_PROJECT_VERSION + "\n";
    // --version wins over every other option, even an invalid --trials 0, and prints only the
    // version line with nothing on stderr.
    for (const char* args : {"--version", "--seed 1 --json --version", "--version --trials 0"}) {
        const Result r = RunCli(args);
        EXPECT_EQ(r.code, 0) << args;
        EXPECT_EQ(r.out, expected) << args;
        EXPECT_TRUE(r.err.empty()) << args << ": " << r.err;
    }
    EXPECT_THAT(RunCli("--help").out, HasSubstr("--version"));
}

TEST(Cli, NetworkFileDrivesTheRun)
{
    const std::string path = ScratchPath("network.json");
    {
        std::ofstream out(path);
        // Only the link between nodes 0 and 1 is present, both ways, and every rate is 1.
        out << "{\"connectivity\": [[0,1,0,0,0,0,0,0,0,0],[1,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0],"
               "[0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0],"
               "[0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0]],"
               "\"node_rates\": [1,1,1,1,1,1,1,1,1,1], \"link_rate\": 1}";
    }
    const Result r = RunCli("--seed 2 --end 1 --json --network " + path);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // The single path 0 1 holds nodes 0 and 1 and one link, hence 3 elements.
    EXPECT_EQ(j["path_count"], 1);
    EXPECT_EQ(j["element_count"], 3);
    EXPECT_EQ(j["link_count"], 1);
    // Node 8 has no links, so the model refuses the run with code 1.
    const Result none = RunCli("--seed 2 --end 8 --network " + path);
    EXPECT_EQ(none.code, 1);
    EXPECT_THAT(none.err, HasSubstr("No path joins node 0 and node 8"));
    std::remove(path.c_str());
}

bool SameNetwork(const velmira::NetworkDescription& a, const velmira::NetworkDescription& b)
{
    // Compares every byte of the two descriptions, so each rate must match bit for bit.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Cli, SaveNetworkWritesTheNetworkOfTheRunAndChangesNoOutput)
{
    const std::string base = ScratchPath("save");
    const std::string saved = base + "_default.json";
    const Result plain = RunCli("--seed 1 --json");
    // Saving the network must change nothing on stdout and write nothing to stderr.
    const Result saving = RunCli("--seed 1 --json --save-network " + saved);
    ASSERT_EQ(saving.code, 0) << saving.err;
    EXPECT_EQ(saving.out, plain.out);
    EXPECT_TRUE(saving.err.empty()) << saving.err;
    // Without --network, the saved file holds the built-in default network.
    EXPECT_TRUE(SameNetwork(velmira::ReadNetworkFile(saved), velmira::DefaultNetwork()));
    // What --save-network wrote, --network reads back into the same run.
    EXPECT_EQ(RunCli("--seed 1 --json --network " + saved).out, plain.out);

    // A network read from a file is saved as read, even when the model then refuses the run.
    velmira::NetworkDescription cut = velmira::DefaultNetwork();
    // Clearing column 8 removes every link into node 8, so no path reaches it and the run is
    // refused.
    for (auto& row : cut.connectivity) row[8] = 0;
    // 0.1 + 0.2 is not exactly 0.3 as a double, so a saved rate that lost digits would fail
    // SameNetwork.
    cut.jfr[3] = 0.1 + 0.2;
    const std::string read = base + "_cut.json";
    const std::string copy = base + "_copy.json";
    velmira::WriteNetworkFile(read, cut);
    const Result refused = RunCli("--seed 1 --network " + read + " --save-network " + copy);
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("No path joins node 0 and node 8"));
    // The copy is written even though the run was refused, and it equals what was read.
    EXPECT_TRUE(SameNetwork(velmira::ReadNetworkFile(copy), cut));

    const Result failed = RunCli("--seed 1 --save-network no/such/folder/net.json");
    // An unwritable save path is a command-line error, code 2, carrying the system's error text
    // and no output.
    EXPECT_EQ(failed.code, 2);
    EXPECT_THAT(failed.err,
                HasSubstr("The network file 'no/such/folder/net.json' cannot be written: No such file or directory"));
    EXPECT_TRUE(failed.out.empty());
    for (const std::string& path : {saved, read, copy}) std::remove(path.c_str());
}

}  // namespace

namespace {

std::string Contents(const std::string& path)
{
    // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A row of the run's CSV: series, x, y and the rest of the line as the label.
std::array<std::string, 4> SplitCsvRow(const std::string& line)
{
    std::stringstream fields(line);
    std::array<std::string, 4> row;
    std::getline(fields, row[0], ',');
    std::getline(fields, row[1], ',');
    std::getline(fields, row[2], ',');
    // The label takes the rest of the line, so commas inside it stay; missing fields stay empty.
    std::getline(fields, row[3]);
    return row;
}

uint32_t BigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    // Reads four bytes at offset at, most significant first; for example, 00 00 03 C0 gives 960.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string TempPath(const std::string& name)
{
    return ScratchPath(name);
}

// The chart drawn without any display: neither X nor a platform named.
TEST(Cli, PlotDrawsTheChartHeadlessInEachFormat)
{
#ifndef VELMIRA_CLI_CAN_PLOT
    // A build without the chart must refuse --plot with code 2; the rest of the test is then
    // skipped.
    const Result without = RunCli("--seed 1 --plot " + TempPath("chart.png"));
    EXPECT_EQ(without.code, 2);
    EXPECT_THAT(without.err, HasSubstr("built without the chart"));
    GTEST_SKIP() << "this build has no chart to draw with";
#endif
    const std::string png = TempPath("chart.png"), pdf = TempPath("chart.pdf"), svg = TempPath("chart.svg");
    const Result plain = RunCli("--seed 1 --json");
    const Result r = RunCli("--seed 1 --json --plot " + png);
    ASSERT_EQ(r.code, 0) << r.err;
    // Drawing must leave the JSON report untouched.
    EXPECT_EQ(r.out, plain.out) << "drawing changes nothing of the output";
    const std::string picture = Contents(png);
    ASSERT_GT(picture.size(), 24u);
    // The eight-byte PNG signature; the width and height follow in the header chunk at offsets 16
    // and 20.
    EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The chart's size in the window, with twice its pixels each way, as the window exports it.
    EXPECT_EQ(BigEndian(picture, 16), 2u * kWindowChartWidth);
    EXPECT_EQ(BigEndian(picture, 20), 2u * kWindowChartHeight);

    const Result sized = RunCli("--seed 1 --exact --plot " + png + " --plot-size 600x320");
    ASSERT_EQ(sized.code, 0) << sized.err;
    // A requested 600x320 is drawn at twice its pixels each way, 1200 by 640.
    EXPECT_EQ(BigEndian(Contents(png), 16), 1200u);
    EXPECT_EQ(BigEndian(Contents(png), 20), 640u);
    ASSERT_EQ(RunCli("--seed 1 --plot " + pdf).code, 0);
    // The format follows the file name's ending: a PDF header here, SVG markup below.
    EXPECT_EQ(Contents(pdf).substr(0, 5), "%PDF-");
    ASSERT_EQ(RunCli("--seed 1 --exact --plot " + svg).code, 0);
    EXPECT_THAT(Contents(svg), HasSubstr("<svg"));
    EXPECT_THAT(Contents(svg), HasSubstr("</svg>"));

    const struct {
        std::string args;
        const char* message;
    } refused[] = {
        {"--plot " + TempPath("chart.gif"), "its name must end in .png, .pdf or .svg"},
        {"--plot " + TempPath("no/such/chart.png"), "cannot be written"},
        {"--plot " + png + " --plot-size 0x10", "'0x10' is not a valid picture size"},
        {"--plot " + png + " --plot-size 640", "'640' is not a valid picture size"},
        {"--plot " + png + " --plot-size 20000x10", "each 1 to 10000"},
    };
    // Each bad name or size is refused with code 2 and a message naming the problem.
    for (const auto& c : refused) {
        const Result bad = RunCli("--seed 1 " + c.args);
        EXPECT_EQ(bad.code, 2) << c.args;
        EXPECT_THAT(bad.err, HasSubstr(c.message)) << c.args;
    }
    for (const std::string& path : {png, pdf, svg}) std::remove(path.c_str());
}

// Read back, the CSV's numbers are the JSON output's, double for double.
TEST(Cli, CsvHoldsTheSeriesOfTheJsonOutput)
{
    const std::string csv = TempPath("run.csv");
    const Result r = RunCli("--seed 4 --trials 800 --bars 7 --exact --json --csv " + csv);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The first row is the header; every later row is one point of one series.
    EXPECT_EQ(line, "series,x,y,label");
    std::map<std::string, std::vector<std::array<double, 2>>> rows;
    std::vector<std::string> labels;
    while (std::getline(in, line)) {
        // Rows are grouped by series name: line, exact, unreliability, survival and bar.
        const auto [series, x, y, label] = SplitCsvRow(line);
        rows[series].push_back({std::stod(x), std::stod(y)});
        if (series == "bar") labels.push_back(label);
    }
    // Compares with != and no tolerance, so each number in the CSV must read back to the JSON's
    // double exactly.
    const auto same = [](const nlohmann::json& pairs, const std::vector<std::array<double, 2>>& read) {
        if (pairs.size() != read.size()) return false;
        for (size_t i = 0; i < read.size(); ++i)
            if (pairs[i][0].get<double>() != read[i][0] || pairs[i][1].get<double>() != read[i][1]) return false;
        return true;
    };
    EXPECT_TRUE(same(j["line"], rows["line"]));
    EXPECT_TRUE(same(j["exact"]["curve"], rows["exact"]));
    EXPECT_TRUE(same(j["exact"]["unreliability"], rows["unreliability"]));
    EXPECT_TRUE(same(j["survival"], rows["survival"]));
    // One bar row for each of the 7 bars asked for.
    ASSERT_EQ(rows["bar"].size(), 7u);
    for (size_t b = 0; b < 7; ++b) {
        EXPECT_EQ(j["bars"][b]["x"].get<double>(), rows["bar"][b][0]);
        EXPECT_EQ(j["bars"][b]["y"].get<double>(), rows["bar"][b][1]);
        // The CSV writes each label in double quotes.
        EXPECT_EQ("\"" + j["bars"][b]["label"].get<std::string>() + "\"", labels[b]);
    }
    // Without --exact only the run's own series; in any locale the same text.
    const Result plain = RunCli("--seed 4 --trials 800 --bars 7 --csv " + csv);
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string dot = Contents(csv);
    // Without --exact, neither exact series appears anywhere in the file.
    EXPECT_EQ(dot.find("exact"), std::string::npos);
    EXPECT_EQ(dot.find("unreliability"), std::string::npos);
#ifdef VELMIRA_CLI_CAN_PLOT
    // Drawing starts Qt, which takes the comma locale into the C library.
    ASSERT_EQ(RunCli("--seed 4 --trials 800 --bars 7 --csv " + csv + " --plot " + TempPath("x.png")).code, 0);
    // A run that also draws must write a byte-identical CSV, so the comma decimal locale never
    // reaches the numbers.
    EXPECT_EQ(Contents(csv), dot);
#endif
    std::remove(csv.c_str());
    std::remove(TempPath("x.png").c_str());
}

// The element's survival at t and the system's R(t), read back from the
// start node: it is on every path, so its R(t | failed) is 0 and its
// Birnbaum measure R(t | works) = R(t) / p.
double Survival(const nlohmann::json& element, double t) { return std::exp(-element["rate"].get<double>() * t); }

TEST(Cli, ImportanceMeasuresAgreeWithTheirDefinitionsAndTheCutSetsWithTheRates)
{
    const double t = 5000.0;
    const Result r = RunCli("--seed 1 --importance 5000 --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["importance_time"].get<double>(), t);
    const auto& elements = j["importance"];
    // There is one importance row for each element of the run.
    ASSERT_EQ(elements.size(), j["element_count"].get<size_t>());
    std::map<std::string, nlohmann::json> by_name;
    int32_t links = 0;
    for (const auto& e : elements) {
        by_name[e["element"].get<std::string>()] = e;
        const std::string kind = e["kind"];
        EXPECT_TRUE(kind == "node" || kind == "link") << kind;
        // Each name begins with its kind and a space, such as node 0 or link 8-7.
        EXPECT_EQ(e["element"].get<std::string>().rfind(kind + " ", 0), 0u) << e["element"];
        links += kind == "link";
    }
    EXPECT_EQ(by_name.size(), elements.size()) << "names are unique";
    EXPECT_EQ(links, j["link_count"].get<int32_t>());
    ASSERT_EQ(by_name.count("node 0"), 1u);
    ASSERT_EQ(by_name.count("link 8-7"), 1u) << "a link is named by its higher end first";
    // Recovers the system reliability R(t) from node 0's row, and expects it between 0.3 and 0.7
    // at t = 5000.
    const double reliability = by_name["node 0"]["birnbaum"].get<double>() * Survival(by_name["node 0"], t);
    EXPECT_GT(reliability, 0.3);
    EXPECT_LT(reliability, 0.7);
    for (const auto& e : elements) {
        const double b = e["birnbaum"], p = Survival(e, t);
        // q is the system unreliability at t.
        const double q = 1.0 - reliability;
        // With R = p R1 + (1 - p) R0 and B = R1 - R0, criticality is B (1 - p) / q.
        EXPECT_NEAR(e["criticality"].get<double>(), b * (1 - p) / q, 1e-9) << e["element"];
        // RAW = Q0 / q, where Q0 = 1 - R0 = q + p B.
        EXPECT_NEAR(e["raw"].get<double>(), (q + p * b) / q, 1e-9) << e["element"];
        // RRW = q / Q1, where Q1 = 1 - R1 = q - (1 - p) B.
        EXPECT_NEAR(e["rrw"].get<double>(), q / (q - (1 - p) * b), 1e-9) << e["element"];
        // A perfect element can only raise the MTTF above the network's 6233, and a higher rate of
        // any element only lowers it.
        EXPECT_GT(e["mttf_if_perfect"].get<double>(), 6233.0) << e["element"];
        EXPECT_LT(e["dmttf_drate"].get<double>(), 0.0) << e["element"];
    }

    const auto& cuts = j["cut_sets"];
    EXPECT_EQ(cuts["time"].get<double>(), t);
    // By default, cut sets are sought up to order 3 and the search finished.
    EXPECT_EQ(cuts["max_order"], 3);
    EXPECT_EQ(cuts["complete"], true);
    EXPECT_EQ(cuts["by_order"].size(), 3u);
    // The only single-element cuts are node 0 and node 8, the start and the end; their
    // probabilities are taken from the output itself.
    EXPECT_EQ(cuts["by_order"][0]["sets"], nlohmann::json::parse(
                                               R"([{"elements": ["node 0"], "probability": )" +
                                               cuts["by_order"][0]["sets"][0]["probability"].dump() +
                                               R"(}, {"elements": ["node 8"], "probability": )" +
                                               cuts["by_order"][0]["sets"][1]["probability"].dump() + "}]"));
    size_t count = 0;
    for (const auto& order : cuts["by_order"]) {
        EXPECT_EQ(order["count"].get<size_t>(), order["sets"].size());
        count += order["sets"].size();
        for (const auto& set : order["sets"]) {
            // Every set listed under an order has exactly that many elements.
            EXPECT_EQ(set["elements"].size(), order["order"].get<size_t>());
            double failed = 1.0;
            for (const auto& name : set["elements"]) failed *= 1.0 - Survival(by_name.at(name.get<std::string>()), t);
            // A cut set's probability is the product of its elements' failure probabilities at t,
            // to a relative 1e-12.
            EXPECT_NEAR(set["probability"].get<double>(), failed, 1e-12 * failed) << set;
        }
    }
    // The total count equals the sets listed across all orders.
    EXPECT_EQ(cuts["count"].get<size_t>(), count);

    // The text shows the same, the most important first, and the time defaults to the exact MTTF.
    const Result text = RunCli("--seed 1 --importance 5000 --cut-order 1");
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("Importance at t = 5000"));
    EXPECT_THAT(text.out, HasSubstr("\nnode 0 "));
    // Node 0 comes before node 7, as the rows are sorted most important first.
    EXPECT_LT(text.out.find("\nnode 0 "), text.out.find("\nnode 7 "));
    EXPECT_THAT(text.out, HasSubstr("Minimal cut sets of order <= 1"));
    // --cut-order 1 limits the search to order 1, which holds two sets, and prints no order 2.
    EXPECT_THAT(text.out, HasSubstr("  order 1: 2\n"));
    EXPECT_EQ(text.out.find("order 2"), std::string::npos);
    // --importance without a time uses the exact MTTF, for both the measures and the cut sets.
    const auto defaulted = nlohmann::json::parse(RunCli("--seed 1 --exact --importance --json").out);
    EXPECT_EQ(defaulted["importance_time"], defaulted["exact"]["MTTF"]);
    EXPECT_EQ(defaulted["cut_sets"]["time"], defaulted["exact"]["MTTF"]);
}

TEST(Cli, ImportanceOptionsRefuseWhatTheyCannotUse)
{
    // Each case is a command-line error: code 2, the message on stderr and nothing on stdout.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--seed 1 --cut-order 2", "--cut-order requires --importance"},
        {"--seed 1 --network-picture net.png", "--network-picture requires --importance"},
        {"--importance 0", "'0' is not a valid mission time"},
        {"--importance -5", "'-5' is not a valid mission time"},
        {"--importance 1,5", "'1,5' is not a valid mission time"},
        {"--importance inf", "'inf' is not a valid mission time"},
        {"--importance 1e999", "'1e999' is not a valid mission time"},
        {"--importance abc", "'abc' is not a valid mission time"},
        {"--importance --cut-order 0", "0 is not an order; allowed are 1 to 45"},
        {"--importance --cut-order 46", "46 is not an order; allowed are 1 to 45"},
        {"--importance --cut-order 2.5", "'2.5' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    // A mission time in scientific notation is accepted: 2.5E3 reads as 2500.
    const Result scientific = RunCli("--seed 1 --importance 2.5E3 --json");
    ASSERT_EQ(scientific.code, 0) << scientific.err;
    EXPECT_EQ(nlohmann::json::parse(scientific.out)["importance_time"].get<double>(), 2500.0);
    // Without --importance, the JSON holds no importance key at all.
    EXPECT_EQ(RunCli("--seed 1 --json").out.find("importance"), std::string::npos);
}

// The network drawn headless, coloured by importance, at the picture's usual
// size with twice its pixels in a PNG; the output is that of the run without it.
TEST(Cli, NetworkPictureDrawsTheColouredNetwork)
{
#ifndef VELMIRA_CLI_CAN_PLOT
    GTEST_SKIP() << "this build has no chart to draw with";
#endif
    const std::string png = TempPath("network.png"), svg = TempPath("network.svg");
    const Result plain = RunCli("--seed 1 --importance 5000 --json");
    const Result drawn = RunCli("--seed 1 --importance 5000 --json --network-picture " + png);
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    EXPECT_EQ(drawn.out, plain.out);
    const std::string picture = Contents(png);
    ASSERT_GT(picture.size(), 24u);
    EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // 960 by 800 pixels, twice the picture's usual 480 by 400.
    EXPECT_EQ(BigEndian(picture, 16), 960u);
    EXPECT_EQ(BigEndian(picture, 20), 800u);
    // --importance without a time still draws; an SVG is checked for its closing tag.
    ASSERT_EQ(RunCli("--seed 1 --importance --network-picture " + svg).code, 0);
    EXPECT_THAT(Contents(svg), HasSubstr("</svg>"));
    const Result bad = RunCli("--seed 1 --importance --network-picture " + TempPath("network.gif"));
    EXPECT_EQ(bad.code, 2);
    EXPECT_THAT(bad.err, HasSubstr("its name must end in .png, .pdf or .svg"));
    for (const std::string& path : {png, svg}) std::remove(path.c_str());
}

TEST(Cli, CsvHoldsTheImportanceRowsOfTheJsonOutput)
{
    const std::string csv = TempPath("importance.csv");
    const Result r = RunCli("--seed 1 --importance 5000 --cut-order 2 --json --csv " + csv);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    std::map<std::string, std::map<std::string, double>> measures;  // series -> element -> y
    std::vector<std::pair<double, std::string>> cut_rows;
    std::ifstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        const auto [series, x, y, label] = SplitCsvRow(line);
        // Cut-set rows keep their x and quoted label for the comparison below.
        if (series == "cut_set") {
            cut_rows.push_back({std::stod(x), label});
        } else if (series != "line" && series != "bar" && series != "series") {
            // Every row that is not line, bar or the header belongs to an importance measure at x
            // = 5000, keyed by measure and quoted element.
            EXPECT_EQ(std::stod(x), 5000.0) << line;
            measures[series][label] = std::stod(y);
        }
    }
    for (const auto& e : j["importance"]) {
        const std::string quoted = "\"" + e["element"].get<std::string>() + "\"";
        // Each of the six measures must equal the JSON's value exactly, for every element.
        for (const char* m : {"birnbaum", "criticality", "raw", "rrw", "mttf_if_perfect", "dmttf_drate"})
            EXPECT_EQ(measures[m].at(quoted), e[m].get<double>()) << m << " " << quoted;
    }
    EXPECT_EQ(measures["birnbaum"].size(), j["importance"].size());
    ASSERT_EQ(cut_rows.size(), j["cut_sets"]["count"].get<size_t>());
    // The first cut-set row has x equal to 1 and names node 0.
    EXPECT_EQ(cut_rows[0], (std::pair<double, std::string>{1.0, "\"node 0\""}));
    std::remove(csv.c_str());
}


// Each output option and each kind of name it may be given: a file is
// replaced (its links kept, a hard link's other name left with the old file),
// a device or a named pipe is written in place, and "-" or /dev/stdout
// carries the output alone, byte for byte what a file holds, in place of the
// report.
TEST(Cli, EachOutputIsWrittenWhereItsNameLeads)
{
    // Common arguments: 50 trials with importance, so each of the four outputs has something to
    // write.
    const std::string run = "--seed 1 --trials 50 --importance 5000";
    struct Output {
        const char* option;
        const char* ending;
        bool draws;  // needs the chart
    };
    const Output outputs[] = {
        {"--csv", ".csv", false},
        {"--save-network", ".json", false},
        {"--plot", ".png", true},
        {"--network-picture", ".png", true},
    };
    // The report printed when the outputs go to files; each kind of name below must leave it
    // unchanged.
    const std::string report = RunCli(run).out;
    ASSERT_FALSE(report.empty());
    for (const Output& output : outputs) {
#ifndef VELMIRA_CLI_CAN_PLOT
        if (output.draws) continue;
#endif
        // One folder per option keeps the names of different options apart.
        const std::string folder = ScratchPath(std::string("kinds") + output.option + "/");
        std::filesystem::create_directories(folder);
        const auto file = [&folder, &output](const std::string& stem) { return folder + stem + output.ending; };
        const auto write = [&run, &output](const std::string& name) {
            return RunCli(run + " " + output.option + " " + name);
        };
        // What a plain new file receives is the reference each other kind of name must match.
        ASSERT_EQ(write(file("reference")).code, 0) << output.option;
        const std::string expected = Contents(file("reference"));
        ASSERT_FALSE(expected.empty()) << output.option;

        struct Kind {
            const char* name;
            std::function<std::string()> make;  // gives the name to pass
            std::function<void(const Result&)> check;
        };
        // got is filled by the reader thread and read only after it is joined.
        std::string got;  // what a reader of the named pipe got
        std::thread reader;
        const auto written = [&report](const Result& r) {
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.out, report);
        };
        const Kind kinds[] = {
            {"file",
             [&] {
                 // An existing file with other content must end up holding exactly the output.
                 std::ofstream(file("old")) << "old";
                 return file("old");
             },
             [&](const Result& r) {
                 written(r);
                 EXPECT_EQ(Contents(file("old")), expected);
             }},
            {"new name", [&] { return file("new"); },
             [&](const Result& r) {
                 written(r);
                 EXPECT_EQ(Contents(file("new")), expected);
             }},
            {"symbolic link",
             [&] {
                 std::ofstream(file("target")) << "old";
                 // The link's target is relative, so it resolves inside the link's own folder; the
                 // link must stay a link while its target gets the output.
                 std::filesystem::create_symlink("target" + std::string(output.ending), file("link"));
                 return file("link");
             },
             [&](const Result& r) {
                 written(r);
                 EXPECT_TRUE(std::filesystem::is_symlink(file("link")));
                 EXPECT_EQ(Contents(file("target")), expected);
             }},
            {"dangling symbolic link",
             [&] {
                 // The link names a file that does not exist yet; the run must create that file
                 // through it.
                 std::filesystem::create_symlink("later" + std::string(output.ending), file("dangling"));
                 return file("dangling");
             },
             [&](const Result& r) {
                 written(r);
                 EXPECT_TRUE(std::filesystem::is_symlink(file("dangling")));
                 EXPECT_EQ(Contents(file("later")), expected);
             }},
            {"hard link",
             [&] {
                 std::ofstream(file("one")) << "old";
                 std::filesystem::create_hard_link(file("one"), file("other"));
                 return file("one");
             },
             [&](const Result& r) {
                 written(r);
                 EXPECT_EQ(Contents(file("one")), expected);
                 EXPECT_EQ(Contents(file("other")), "old");
             }},
            {"/dev/null", [] { return std::string("/dev/null"); },
             [&](const Result& r) {
                 written(r);
                 EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
             }},
            {"named pipe",
             [&] {
                 // The reader thread opens the pipe before the run, as opening a FIFO for reading
                 // waits until a writer opens it.
                 EXPECT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
                 reader = std::thread([&got, path = file("pipe")] { got = Contents(path); });
                 return file("pipe");
             },
             [&](const Result& r) {
                 written(r);
                 // A reader the run never opened the pipe for still waits: an empty writer ends it.
                 const int release = ::open(file("pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                 if (release >= 0) ::close(release);
                 // Joining waits for the reader, which reads until every writer has closed.
                 reader.join();
                 EXPECT_EQ(got, expected);
                 EXPECT_TRUE(std::filesystem::is_fifo(file("pipe")));
             }},
            {"-", [] { return std::string("-"); },
             [&](const Result& r) {
                 EXPECT_EQ(r.code, 0) << r.err;
                 // With - the output alone reaches stdout, in place of the report, byte for byte
                 // what a file holds.
                 EXPECT_EQ(r.out, expected);
             }},
            {"/dev/stdout", [] { return std::string("/dev/stdout"); },
             [&](const Result& r) {
                 EXPECT_EQ(r.code, 0) << r.err;
                 EXPECT_EQ(r.out, expected);
             }},
            // A device is written in place, so a full one's error reaches the user.
            {"/dev/full", [] { return std::string("/dev/full"); },
             [&](const Result& r) {
                 // Writes to /dev/full fail with no space left, and that error must reach the user
                 // with code 2.
                 EXPECT_EQ(r.code, 2);
                 EXPECT_THAT(r.err, HasSubstr("'/dev/full' cannot be written: No space left on device"));
                 EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
             }},
        };
        for (const Kind& kind : kinds) {
            // Labels each failure with the option and the kind of name.
            SCOPED_TRACE(std::string(output.option) + " to " + kind.name);
            kind.check(write(kind.make()));
        }
    }
}

// What a folder holds: each name and, for a file, its contents.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> held;
    // is_regular_file follows symbolic links, so a link to a file records that file's contents,
    // while folders and dangling links record an empty string.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        held[entry.path().string()] = entry.is_regular_file() ? Contents(entry.path().string()) : "";
    return held;
}

// An output that leads to a file the run reads, or to another output's file,
// is refused before anything runs, naming both options: whatever the links,
// for the ten-node run, a general network's, a part and a merge.
TEST(Cli, NoOutputOverwritesAnInputOrAnotherOutput)
{
    const std::string folder = ScratchPath("clash/");
    std::filesystem::create_directories(folder + "sub");
    const auto in = [&folder](const std::string& name) { return folder + name; };
    // ten.json is the default network as saved by a run.
    ASSERT_EQ(RunCli("--seed 1 --save-network " + in("ten.json")).code, 0);
    // The GraphML example network, whose named nodes plant and depot serve as start and end.
    std::filesystem::copy_file(std::string(VELMIRA_EXAMPLES_DIR) + "/network.graphml", in("net.graphml"));
    const std::string general = "--network " + in("net.graphml") + " --start plant --end depot --trials 40";
    // Two part files, 1/2 and 2/2, give the merge cases their inputs.
    for (const char* k : {"1", "2"})
        ASSERT_EQ(RunCli(general + " --seed 1 --part " + k + "/2 --part-out " + in("p" + std::string(k) + ".json")).code,
                  0);
    std::ofstream(in("a.csv")) << "old";
    // a.csv now has a second hard-linked name, hard.csv, and a symbolic link to it, link.csv.
    std::filesystem::create_hard_link(in("a.csv"), in("hard.csv"));
    std::filesystem::create_symlink("a.csv", in("link.csv"));
    std::filesystem::create_symlink("ten.json", in("ten-link.json"));
    // dangling.csv points at later.csv, which does not exist.
    std::filesystem::create_symlink("later.csv", in("dangling.csv"));
    const std::string merge = "--merge " + in("p1.json") + " " + in("p2.json");

    struct Case {
        const char* name;
        std::string args;
        std::string message;  // "": the run goes ahead
    };
    const Case cases[] = {
        {"ten-node network as CSV", "--seed 1 --network " + in("ten.json") + " --csv " + in("ten.json"),
         "--csv and --network name the file '" + in("ten.json") + "': the run would overwrite what it reads"},
        {"ten-node network saved onto itself", "--seed 1 --network " + in("ten.json") + " --save-network " + in("ten.json"),
         "--save-network and --network name the file '" + in("ten.json") + "'"},
        {"ten-node network through a link", "--seed 1 --network " + in("ten.json") + " --csv " + in("ten-link.json"),
         "--csv and --network name '" + in("ten-link.json") + "' and '" + in("ten.json") + "', which lead to one file"},
        {"general network as CSV", general + " --csv " + in("net.graphml"),
         "--csv and --network name the file '" + in("net.graphml") + "'"},
        {"a part onto the network", general + " --seed 1 --part 1/2 --part-out " + in("net.graphml"),
         "--part-out and --network name the file '" + in("net.graphml") + "'"},
        {"a merge's CSV onto a part", merge + " --csv " + in("p2.json"),
         "--csv and --merge name the file '" + in("p2.json") + "'"},
        {"a part onto a merged part", merge + " --seed 1 --part 1/2 --part-out " + in("p1.json"),
         "--part-out and --merge name the file '" + in("p1.json") + "'"},
        {"two outputs through a link", "--seed 1 --csv " + in("a.csv") + " --save-network " + in("link.csv"),
         "--save-network and --csv name '" + in("link.csv") + "' and '" + in("a.csv") +
             "', which lead to one file: give each output a file of its own"},
        {"two outputs through a dangling link", "--seed 1 --csv " + in("later.csv") + " --save-network " + in("dangling.csv"),
         "--save-network and --csv name '" + in("dangling.csv") + "' and '" + in("later.csv") + "'"},
        {"two outputs on two hard links", "--seed 1 --csv " + in("a.csv") + " --save-network " + in("hard.csv"),
         "--save-network and --csv name '" + in("hard.csv") + "' and '" + in("a.csv") + "'"},
        {"two outputs on one new name", "--seed 1 --csv " + in("new.csv") + " --save-network " + in("sub/../new.csv"),
         "--save-network and --csv name '" + in("sub/../new.csv") + "' and '" + in("new.csv") + "'"},
        {"two outputs on standard output", "--seed 1 --csv - --save-network -",
         "--save-network and --csv both write to standard output ('-' and '-')"},
        {"- and /dev/stdout", "--seed 1 --csv - --save-network /dev/stdout",
         "--save-network and --csv both write to standard output ('/dev/stdout' and '-')"},
        {"the report as JSON beside -", "--seed 1 --csv - --json",
         "--json asks for the report, which is left out where --csv writes to standard output ('-')"},
        {"the paths beside -", "--seed 1 --plot /dev/fd/1 --paths",
         "--paths asks for the report, which is left out where --plot writes to standard output ('/dev/fd/1')"},
        {"a general run's JSON beside -", general + " --seed 1 --csv - --json", "--json asks for the report"},
        {"two outputs on /dev/null", "--seed 1 --csv /dev/null --save-network /dev/null", ""},
        {"a network read and saved apart", "--seed 1 --network " + in("ten.json") + " --save-network " + in("copy.json"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder's state before the run, to prove that a refused run writes nothing.
        const std::map<std::string, std::string> before = Snapshot(folder);
        const Result r = RunCli(c.args);
        // An empty message marks a case that must run through with code 0.
        if (c.message.empty()) {
            EXPECT_EQ(r.code, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, 2);
        // rfind with position 0 checks that stderr starts with the expected message.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Snapshot(folder), before) << "a refused run writes nothing";
    }
}

}  // namespace
