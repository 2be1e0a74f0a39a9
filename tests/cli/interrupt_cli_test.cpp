// velmira-cli and Ctrl+C, stage by stage: the tool runs as on a terminal, the
// test waits until its progress line names the stage, and sends SIGINT
// there. What was done is reported, whole, marked partial with a note that
// names what was stopped; the stages after it do not begin; the exit code is
// 130. A second Ctrl+C ends the tool at once, but never in the middle of its
// output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/run_cli.h"
#include "tests/cli/terminal_run.h"

namespace velmira {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;

const std::string kExamples = VELMIRA_EXAMPLES_DIR;

// The words of a command line, split at spaces (no path here holds one).
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// 2000 mission times, 10 to 20000: each is another pass or two over the
// diagram, so that the stages of the exact values and the availability last.
std::string ManyTimes()
{
    std::string times;
    for (int i = 1; i <= 2000; ++i) times += (i > 1 ? "," : "") + std::to_string(10 * i);
    return times;
}

// The two parts of a run on the 20 x 20 grid, for a merge.
std::string TwoParts()
{
    std::string files;
    for (const char* part : {"1", "2"}) {
        const std::string file = ScratchPath(std::string("grid-part") + part + ".json");
        const Result r = RunCli("--network " + GridFile(20) + " --start 0 --end 399 --seed 3 --trials 200 --part " +
                                part + "/2 --part-out " + file);
        EXPECT_EQ(r.code, 0) << r.err;
        files += " " + file;
    }
    return files;
}

// A run stopped by one Ctrl+C once stage shows on its terminal.
TerminalRun::Finished StoppedIn(const std::string& args, const std::string& stage)
{
    TerminalRun run(Words(args));
    EXPECT_TRUE(run.WaitForTerminal(stage)) << "the run never showed '" << stage << "':\n" << run.Terminal();
    run.Interrupt();
    return run.Finish();
}

// Which notes hold text.
bool AnyHolds(const json& notes, const std::string& text)
{
    for (const json& note : notes)
        if (note.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

struct StageCase {
    std::string name;
    std::function<std::string()> args;  // made when the case runs: its files are written then
    std::string stage;    // what its progress line shows while it runs
    std::string note;     // among the report's notes
    std::string key;      // a key of its own that says why what it gives is missing ("" for none)
    std::string key_says;
    std::vector<std::string> given, missing;  // keys there and not there
    std::function<void(const json&)> also;    // what else the case shows
};

void PrintTo(const StageCase& c, std::ostream* out) { *out << c.name; }

std::string Grid20() { return "--network " + GridFile(20) + " --start 0 --end 399 --seed 1 --json"; }

std::string Grid10WithManyTimes()
{
    return "--network " + GridFile(10) + " --start 0 --end 99 --seed 1 --trials 10 --json --times " + ManyTimes();
}

std::string Repaired()
{
    return "--network " + kExamples + "/network.json --start plant --end depot --seed 1 --json --node-repair-rate 0.01 "
           "--link-repair-rate 0.01 --availability";
}

const char kServed[] = " --node-rate 1e-4 --source 0 --times 1000 --seed 1 --json";

std::vector<StageCase> StageCases()
{
    return {
        {"trials", [] { return "--network " + GridFile(60) + " --start 0 --end 3599 --seed 1 --trials 2000000 --json --exact"; },
         "of 2000000 trials", "stopped by Ctrl+C after", "exact_note",
         "Ctrl+C stopped the run before the exact values were worked out", {"statistics"}, {"exact"},
         [](const json& j) {
             EXPECT_GT(j["trials_done"].get<int64_t>(), 0);
             EXPECT_LT(j["trials_done"].get<int64_t>(), 2000000);
             EXPECT_EQ(j["parameters"]["trials"], 2000000);
         }},
        {"rare events", [] { return Grid20() + " --trials 20000 --times 0.5,1,2"; }, "of 20000 rare-event samples",
         "rare-event samples; U(t) is from those", "", "", {"unreliability", "MTTF_estimate"}, {},
         [](const json& j) {
             EXPECT_EQ(j["trials_done"], 20000) << "the trials were all done";
             ASSERT_EQ(j["unreliability"].size(), 3u);
             // However few samples were done, each time has an estimate and an interval above 0.
             for (const json& u : j["unreliability"]) {
                 EXPECT_GE(u["U"].get<double>(), 0.0) << u;
                 EXPECT_GT(u["U_ci95"][1].get<double>(), 0.0) << u;
             }
         }},
        // The rare-event samples first, a few seconds; then the trials with repair, twice as long.
        {"trials with repair", [] { return Repaired() + " --trials 1000000 --times 2e5"; },
         "of 1000000 trials with repair",
         "trials with repair; their availability is from those", "availability_note",
         "Ctrl+C stopped the run before the availability was worked out", {"availability_trials", "unreliability"},
         {"availability"}, nullptr},
        {"exact build", [] { return Grid20() + " --trials 100 --exact"; }, "building the exact diagram",
         "stopped by Ctrl+C during the exact diagram's build; the trials' results stand alone", "exact_note",
         "stopped by Ctrl+C during the exact diagram's build", {"statistics"}, {"exact"}, nullptr},
        // The diagram is refused at the budget's minute, then the sweep begins.
        {"forward sweep", [] { return Grid20() + " --trials 100 --exact"; }, "the forward sweep",
         "stopped by Ctrl+C during the forward sweep; the trials' results stand alone", "exact_note",
         "stopped by Ctrl+C during the forward sweep", {"statistics"}, {"exact"}, nullptr},
        {"importance", [] { return Grid10WithManyTimes() + " --importance"; }, "the exact R(t), U(t) and importance",
         "stopped by Ctrl+C while the exact R(t), U(t) and importance were worked out", "exact_note",
         "while the exact R(t), U(t) and importance were worked out", {"unreliability"}, {"exact", "importance"},
         nullptr},
        {"availability", [] { return Grid10WithManyTimes() + " --availability --link-repair-rate 0.01"; },
         "the exact availability", "stopped by Ctrl+C while the availability was worked out; the other results stand",
         "availability_note", "while the availability was worked out", {"availability_trials"}, {"availability"},
         nullptr},
        {"merge", [] { return "--merge" + TwoParts() + " --network " + GridFile(20) + " --exact --json"; },
         "building the exact diagram", "during the exact diagram's build", "exact_note",
         "during the exact diagram's build", {"statistics"}, {"exact"},
         [](const json& j) { EXPECT_EQ(j["trials_done"], 200) << "the merged trials, all of them"; }},
        {"service trials", [] { return "--network " + GridFile(60) + kServed + " --trials 2000000 --exact"; },
         "of 2000000 trials", "stopped by Ctrl+C after", "", "", {"service"}, {},
         [](const json& j) {
             EXPECT_GT(j["trials_done"].get<int64_t>(), 0);
             EXPECT_LT(j["trials_done"].get<int64_t>(), 2000000);
             EXPECT_EQ(j["service"]["consumers"].size(), 3599u);
             EXPECT_TRUE(AnyHolds(j["notes"], "Ctrl+C stopped the run before the consumers' exact values")) << j["notes"];
         }},
        {"service exact values", [] { return "--network " + GridFile(20) + kServed + " --trials 100 --exact"; },
         "the consumers' exact values",
         "stopped by Ctrl+C while the consumers' exact values were worked out; the trials' values stand alone", "",
         "", {"service"}, {},
         [](const json& j) {
             EXPECT_EQ(j["trials_done"], 100);
             for (const json& c : j["service"]["consumers"]) EXPECT_FALSE(c.contains("exact")) << c;
         }},
    };
}

class StoppedStage : public testing::TestWithParam<StageCase> {};

TEST_P(StoppedStage, ReportsWhatWasDoneWholeAndMarkedPartial)
{
    const StageCase& c = GetParam();
    const TerminalRun::Finished run = StoppedIn(c.args(), c.stage);
    EXPECT_TRUE(run.exited) << "ended by a signal, nothing printed";
    EXPECT_EQ(run.code, 130) << run.terminal;
    const json j = json::parse(run.out);  // whole, or it would not parse
    EXPECT_EQ(j["partial"], true);
    EXPECT_TRUE(AnyHolds(j["notes"], c.note)) << j["notes"];
    EXPECT_THAT(run.terminal, HasSubstr(c.note)) << "told on standard error too";
    if (!c.key.empty()) {
        EXPECT_THAT(j.value(c.key, ""), HasSubstr(c.key_says)) << c.key;
    }
    for (const std::string& key : c.given) EXPECT_TRUE(j.contains(key)) << key;
    for (const std::string& key : c.missing) EXPECT_FALSE(j.contains(key)) << key;
    if (c.also) c.also(j);
}

INSTANTIATE_TEST_SUITE_P(Cli, StoppedStage, testing::ValuesIn(StageCases()),
                         [](const testing::TestParamInfo<StageCase>& info) {
                             std::string name;
                             for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The text report says as much, and the files asked for are written from
// what was done: here the trials' survival curve.
TEST(InterruptCli, TheTextReportAndTheFilesSayWhatWasDone)
{
    const std::string csv = ScratchPath("stopped.csv");
    std::string args = "--network " + GridFile(20) + " --start 0 --end 399 --seed 1 --trials 100 --exact --csv " + csv;
#ifdef VELMIRA_CLI_CAN_PLOT
    const std::string plot = ScratchPath("stopped.svg");
    args += " --plot " + plot;
#endif
    const TerminalRun::Finished run = StoppedIn(args, "building the exact diagram");
    EXPECT_EQ(run.code, 130) << run.terminal;
    EXPECT_THAT(run.out, HasSubstr("Trials         100 (the run was stopped after them: the results are partial)"));
    EXPECT_THAT(run.out, HasSubstr("Note           stopped by Ctrl+C during the exact diagram's build"));
    EXPECT_THAT(run.out, HasSubstr("Exact          not given: stopped by Ctrl+C during the exact diagram's build"));
    EXPECT_THAT(run.out, Not(HasSubstr("Exact MTTF")));
    std::ifstream in(csv);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(written, HasSubstr("\nsurvival,")) << "the CSV file of the trials";
#ifdef VELMIRA_CLI_CAN_PLOT
    std::ifstream picture(plot);
    const std::string drawn((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
    EXPECT_THAT(drawn, HasSubstr("</svg>")) << "the chart, whole";
#endif
}

// A part of a split run stopped by Ctrl+C is written as far as it went, and
// says that it is not complete, so that the merge refuses it.
TEST(InterruptCli, AStoppedPartSaysItIsNotComplete)
{
    const std::string file = ScratchPath("stopped-part.json");
    const TerminalRun::Finished run =
        StoppedIn("--network " + GridFile(60) + " --start 0 --end 3599 --seed 1 --trials 2000000 --times 100 --part 1/2 "
                  "--part-out " + file,
                  "of 1000000 trials");
    EXPECT_EQ(run.code, 130) << run.terminal;
    EXPECT_THAT(run.terminal, HasSubstr("wrote part 1/2"));
    EXPECT_THAT(run.terminal, HasSubstr("Ctrl+C stopped the run before the rare-event estimators began"));
    std::ifstream in(file);
    const json part = json::parse(in);
    EXPECT_EQ(part["complete"], false);
    EXPECT_GT(part["times"].size(), 0u);
    EXPECT_LT(part["times"].size(), 1000000u);
    EXPECT_FALSE(part.contains("rare")) << "the samples were not run";
}

// A second Ctrl+C ends the tool at once with one line on standard error:
// while an engine still runs, nothing is printed after it; while the report
// is being written (held here in its write by an output pipe full), the
// report is finished first, whole.
TEST(InterruptCli, ASecondCtrlCEndsTheToolAtOnceButCutsNoOutput)
{
    struct Case {
        std::string name, args, stage;
        bool while_printing;
    } cases[] = {
        {"the engine still stopping", "--network " + GridFile(20) + " --start 0 --end 399 --seed 1 --trials 20000 "
                                      "--times 0.5,1,2 --json",
         "of 20000 rare-event samples", false},
        {"the report being written", "--network " + GridFile(60) + " --start 0 --end 3599 --seed 1 --trials 2000000 --json",
         "of 2000000 trials", true},
    };
    for (const Case& c : cases) {
        TerminalRun run(Words(c.args));
        ASSERT_TRUE(run.WaitForTerminal(c.stage)) << c.name << ":\n" << run.Terminal();
        if (c.while_printing) run.HoldOutput();
        run.Interrupt();
        if (c.while_printing) {
            ASSERT_TRUE(run.WaitUntilOutputBlocks()) << c.name << ":\n" << run.Terminal();
        }
        run.Interrupt();
        const TerminalRun::Finished f = run.Finish();
        EXPECT_TRUE(f.exited) << c.name;
        EXPECT_EQ(f.code, 130) << c.name;
        EXPECT_THAT(f.terminal, HasSubstr("velmira-cli: ended by a second Ctrl+C")) << c.name;
        if (c.while_printing) {
            const json j = json::parse(f.out);  // whole, or it would not parse
            EXPECT_EQ(j["partial"], true) << c.name;
        } else {
            EXPECT_EQ(f.out, "") << c.name;
        }
    }
}

}  // namespace
}  // namespace velmira
