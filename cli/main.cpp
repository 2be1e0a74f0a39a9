// velmira-cli: one run without a window, printed as text or JSON: the
// ten-node run (cli/ten_node_run.h) or a general network's
// (cli/general_run.h), each with its own options beside the ones both take
// (cli/common_options.h). The exit codes follow the category of what stopped a run (cli/exit_code.h):
// 0 after a run, 1 when the model refuses the run or anything else fails (out
// of memory, say: always with a message), 2 for wrong options, an unusable
// network file, or a file that cannot be written, 130 after Ctrl+C.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/common_options.h"
#include "cli/exit_code.h"
#include "cli/general_options.h"
#include "cli/general_run.h"
#include "cli/interrupt.h"
#include "cli/last_resort.h"
#include "cli/option_parsing.h"
#include "cli/ten_node_run.h"
#include "core/exception.h"
#include "files/file_bytes.h"
#include "files/general_network_file.h"
#include "files/network_file.h"
#include "model/model_state.h"
#include "velmira/version.h"

using namespace velmira;

namespace {

// A seed of its own for every run, even for runs started in the same second.
uint32_t FreshSeed()
{
    try {
        return std::random_device{}();
    } catch (const std::exception&) {
        // No source of entropy: the clock's nanoseconds differ from run to run all the same.
        return static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
}

int Run(int argc, char** argv)
{
    CLI::App app{"Velmira: how reliably the sites of a network stay connected (two of them, any K or all, or a "
                 "source's consumers), why they fail and what to reinforce, by Monte Carlo trials, rare-event "
                 "estimators and exact decision diagrams."};
    CommonOptions common;
    TenNodeOptions ten_node;
    GeneralOptions general_run;
    bool general_asked = false;
    OnlyFor only;
    AddCommonOptions(app, common);
    AddTenNodeOptions(app, ten_node, only);
    AddGeneralOptions(app, general_run, general_asked, only);
    app.set_version_flag("--version", std::string("velmira-cli ") + kVersion);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitRun : kExitUsage;
    }

    bool ten_node_file = false;
    try {
        if (!common.network_file.empty() && general_run.merge_files.empty())
            ten_node_file = IsTenNodeNetworkFile(common.network_file, general_run.source.format);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    const bool general = general_asked || !general_run.merge_files.empty() ||
                         (!common.network_file.empty() && !ten_node_file);
    ModelState state;
    try {
        if (general) {
            RefuseOptions(only.ten_node, "to the ten-node run only, not to a general network");
            PrepareGeneral(general_run, common, ten_node_file);
        } else {
            RefuseOptions(only.general, "to a general network only; add --general to run one");
            state = StateFor(common, ten_node);
            CheckTenNodeFiles(common, ten_node);
        }
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitRun : kExitUsage;
    }
    if (general) return RunGeneral(general_run, FreshSeed);
    return RunTenNode(common, ten_node, state, common.seed ? *common.seed : FreshSeed());
}

}  // namespace

int main(int argc, char** argv)
{
    CatchInterrupt();  // before anything is read: a Ctrl+C from here on is the run's (cli/interrupt.h)
    return ExitCodeOf([argc, argv] { return Run(argc, argv); }, std::cerr);
}
