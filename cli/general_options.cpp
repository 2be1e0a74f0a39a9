/*
 * Registers the CLI11 options of a general-network run and, after parsing, completes and checks
 * that run's settings. Each option's callback validates its text and writes straight into the
 * caller's GeneralOptions, so that object must outlive the parse. Each option but --quiet is also
 * pushed to only.general, and the whole list is then put under one --help heading. Registration
 * order matters: --estimator looks up --times, and --source looks up --estimator, so each must
 * already exist. PrepareGeneral runs after parsing: it copies the shared options in, checks the
 * trials and the option combinations, and checks the run's files.
 */
#include "cli/general_options.h"

#include <cmath>

#include "cli/option_parsing.h"
#include "core/exception.h"
#include "core/printable_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// The heading of these options in --help.
constexpr const char* kGeneralGroup = "General networks";

// "K/N" with 1 <= K <= N.
void ParsePart(const std::string& text, GeneralOptions& g)
{
    // Only the first slash splits the text; no slash makes both halves empty, so the text is
    // refused.
    const size_t slash = text.find('/');
    const std::optional<int64_t> part = slash == std::string::npos ? std::nullopt : ParseInt64(text.substr(0, slash));
    const std::optional<int64_t> parts = slash == std::string::npos ? std::nullopt : ParseInt64(text.substr(slash + 1));
    // K <= N with K >= 1 also keeps N at 1 or more. For example "2/8" is taken, while "0/8", "3/2"
    // and "2" are refused.
    if (!part || !parts || *part < 1 || *part > *parts)
        throw CLI::ValidationError("--part", "'" + text + "' is not a part; write K/N with 1 <= K <= N, such as 2/8");
    // g is written only once both numbers pass, so a refused text leaves it as it was.
    g.part = *part;
    g.parts = *parts;
}

// The attributes a file's rates come from, and the file's format.
void AddAttributeOptions(CLI::App& app, GeneralOptions& g, OnlyFor& only)
{
    // Each attribute option refuses an empty name, stores the name, and sets its given flag where
    // one is passed (nullptr for the MTBF, MTTR and length options). It returns the option so the
    // caller can add excludes and needs.
    const auto named = [&app, &only](const char* name, std::string& value, bool* given, const std::string& help) {
        CLI::Option* option = app.add_option_function<std::string>(
                                     name,
                                     [&value, given, name](const std::string& text) {
                                         if (text.empty())
                                             throw CLI::ValidationError(name, "needs the name of an attribute");
                                         value = text;
                                         if (given != nullptr) *given = true;
                                     },
                                     help)
                                  ->type_name("NAME");
        only.general.push_back(option);
        return option;
    };
    CLI::Option* node_rate = named("--node-rate-attribute", g.source.read.node_rate_attribute,
                                   &g.source.read.node_rate_attribute_given,
                                   "the node attribute holding a node's failure rate (default rate)");
    CLI::Option* link_rate = named("--link-rate-attribute", g.source.read.link_rate_attribute,
                                   &g.source.read.link_rate_attribute_given,
                                   "the link attribute holding a link's failure rate (default rate)");
    CLI::Option* node_mtbf = named("--node-mtbf-attribute", g.source.read.node_mtbf_attribute, nullptr,
                                   "the node attribute holding a node's mean time between failures: rate = 1/MTBF");
    CLI::Option* link_mtbf = named("--link-mtbf-attribute", g.source.read.link_mtbf_attribute, nullptr,
                                   "the link attribute holding a link's mean time between failures: rate = 1/MTBF");
    named("--node-mttr-attribute", g.source.read.node_mttr_attribute, nullptr,
          "the node attribute holding a node's mean time to repair: repair rate = 1/MTTR");
    named("--link-mttr-attribute", g.source.read.link_mttr_attribute, nullptr,
          "the link attribute holding a link's mean time to repair: repair rate = 1/MTTR");
    CLI::Option* per_length =
        AddNumber<double>(app, "--link-rate-per-length", ParseRate, "is not a valid floating point value",
                          "a link's failure rate is this times its length (from --length-attribute, else from its "
                          "ends' Latitude/Longitude in km, or x/y)",
                          [&g](double rate) {
                              // Written as !(rate >= 0.0) so that NaN fails along with negatives;
                              // isfinite then refuses infinity. For example -1, nan and inf are
                              // refused, while 0 and 2.5 are taken.
                              if (!(rate >= 0.0) || !std::isfinite(rate))
                                  throw CLI::ValidationError("--link-rate-per-length",
                                                             FormatRoundTrip(rate) + " is not a rate per length; "
                                                                                     "allowed are finite numbers of 0 or more");
                              g.source.read.link_rate_per_length = rate;
                          })
            ->type_name("RATE");
    only.general.push_back(per_length);
    // --length-attribute only makes sense with --link-rate-per-length, so it needs that option.
    only.general.push_back(named("--length-attribute", g.source.read.length_attribute, nullptr,
                                 "with --link-rate-per-length, the link attribute holding a link's length")
                               ->needs(per_length));
    // A node's rate comes either from a rate attribute or from an MTBF attribute, never both.
    node_mtbf->excludes(node_rate);
    // A link's rate has three rival sources, and each one excludes the other two. The a != b test
    // keeps an option from being told to exclude itself.
    for (CLI::Option* a : {link_rate, link_mtbf, per_length})
        for (CLI::Option* b : {link_rate, link_mtbf, per_length})
            if (a != b) a->excludes(b);
    only.general.push_back(app.add_option_function<std::string>(
                                  "--format",
                                  [&g](const std::string& text) {
                                      // The lookup result is stored before the check, so a refused
                                      // name leaves g.source.format empty as the error is thrown.
                                      g.source.format = FormatNamed(text);
                                      if (!g.source.format)
                                          throw CLI::ValidationError("--format", "'" + text +
                                                                                     "' is not a format; allowed are " +
                                                                                     FormatNames());
                                  },
                                  "read --network in this format whatever its extension: json, graphml, gml, "
                                  "edgelist, csv or pajek")
                               ->type_name("NAME"));
}

// The one refusal of an option the service run does not take.
std::string NotWithService(const char* option)
{
    // The one wording that every service-run refusal shares, so all the messages list the same
    // allowed options.
    return std::string("cannot go with ") + option +
           ": the service run counts the consumers joined to the source, with --times, --exact, --json, --csv, "
           "--threads and --trials";
}

// "A,B,C" as its parts, each an id or a label; an empty part (",," or a comma
// at an end) is refused, naming the option it came with.
std::vector<std::string> NodeList(const std::string& text, const char* option)
{
    std::vector<std::string> nodes;
    size_t from = 0;
    // Each comma ends a part, and the text after the last comma becomes the final part. For
    // example "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""} and "" gives {""}. Parts are not
    // trimmed.
    for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        nodes.push_back(text.substr(from, comma - from));
    nodes.push_back(text.substr(from));
    // The first empty part is reported by its place: "a,,b" is refused at place 2 of 3.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].empty())
            throw CLI::ValidationError(option, "'" + ShortText(text) + "' names no node in place " +
                                                   std::to_string(i + 1) + " of " + std::to_string(nodes.size()) +
                                                   "; give ids or labels separated by single commas, such as a,b,c");
    return nodes;
}

// The service measure: how many consumers the source still reaches.
void AddServiceOptions(CLI::App& app, GeneralOptions& g, OnlyFor& only)
{
    // The rare-event estimators take a start and an end. Options are all
    // read before their functions run, so --estimator's count is known here.
    const CLI::Option* estimator = app.get_option("--estimator");
    // --estimator is looked up by name, so it must be registered before this function runs;
    // AddGeneralOptions calls it after registering --estimator.
    CLI::Option* source = app.add_option_function<std::string>(
                                 "--source",
                                 [&g, estimator](const std::string& text) {
                                     if (text.empty())
                                         throw CLI::ValidationError("--source", "needs a node's id or label");
                                     // The service run takes no estimator, so --estimator given
                                     // alongside --source is refused here, during the parse.
                                     if (estimator->count() > 0)
                                         throw CLI::ValidationError("--source", NotWithService("--estimator"));
                                     g.service_source = text;
                                 },
                                 "general network, with --times: count the consumers still joined to this node (an "
                                 "id or a unique label): the expected number E[N(t)] and each consumer's R(t)")
                              ->type_name("ID");
    only.general.push_back(source);
    // The consumer list uses NodeList's rules, so an empty entry is refused with --consumers named
    // in the message.
    only.general.push_back(app.add_option_function<std::string>(
                                  "--consumers",
                                  [&g](const std::string& text) { g.consumers = NodeList(text, "--consumers"); },
                                  "with --source, the nodes it serves, ids or unique labels separated by commas "
                                  "(default: every other node joined to it)")
                               ->type_name("A,B,C")
                               ->needs(source));
}

}  // namespace

// Registers every general-network option. Helpers come in a set order: --times before --estimator,
// which needs it; --part-out before --part is made to need it; and --estimator before
// AddServiceOptions.
void AddGeneralOptions(CLI::App& app, GeneralOptions& g, bool& general, OnlyFor& only)
{
    only.general.push_back(app.add_flag("--general", general,
                                        "run the analysis of a general network, also on a ten-node file or the "
                                        "built-in network"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--times", [&g](const std::string& text) { g.times = ParseTimes(text); },
                                  "general network: also give R(t) and U(t) = 1 - R(t), with their 95 % intervals, at these times")
                               ->type_name("T1,T2,..."));
    // ParseEstimator reports a bad name as an Exception. It is rethrown as CLI::ValidationError so
    // the parser reports it as a usage error under --estimator.
    only.general.push_back(app.add_option_function<std::string>(
                                  "--estimator",
                                  [&g](const std::string& text) {
                                      try {
                                          g.estimator = ParseEstimator(text);
                                      } catch (const Exception& e) {
                                          throw CLI::ValidationError("--estimator", e.what());
                                      }
                                  },
                                  "general network, with --times: give U(t) from this estimator: best (default: "
                                  "the smallest error for the work), crude (the share of trials), permutation "
                                  "(each trial's order of failures) or turnip (the merge process, for links that "
                                  "go both ways)")
                               ->type_name("NAME")
                               ->needs(app.get_option("--times")));
    only.general.push_back(
        AddNumber<int32_t>(app, "--threads", ParseInt32, "is not a valid number of threads",
                           "general network: run on this many threads (default: one per core); the results are "
                           "the same for any number",
                           [&g](int32_t threads) {
                               // Only 1 to 1024 threads are taken: 0, -4 and 2000 are refused.
                               if (threads < 1 || threads > 1024)
                                   throw CLI::ValidationError("--threads", std::to_string(threads) +
                                                                               " is not a number of threads; allowed "
                                                                               "are 1 to 1024");
                               g.threads = threads;
                           })
            ->type_name("N"));
    CLI::Option* part = app.add_option_function<std::string>(
                               "--part", [&g](const std::string& text) { ParsePart(text, g); },
                               "general network: run only the K-th of N equal blocks of the trials and write its "
                               "times to --part-out, for --merge (needs --seed)")
                            ->type_name("K/N");
    only.general.push_back(part);
    // --part and --part-out need each other. This half can be set here, but the other half waits
    // until --part-out exists.
    only.general.push_back(app.add_option("--part-out", g.part_file, "with --part, the partial result's file")
                               ->type_name("FILE")
                               ->needs(part));
    // Completes the pairing: a part without a file for its result is refused.
    part->needs(app.get_option("--part-out"));
    // expected(1, -1) makes --merge take one or more file names.
    only.general.push_back(app.add_option("--merge", g.merge_files,
                                          "merge the partial results of every part of one run into the result of "
                                          "the whole run, the same bit for bit")
                               ->type_name("FILE...")
                               ->expected(1, -1));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--node-rate",
                                  [&g](const std::string& text) {
                                      // The given flag lets later code tell an explicit rate from
                                      // the default one, even when the values are equal.
                                      g.source.read.node_rate = ParseDefaultRate("--node-rate", text);
                                      g.source.read.node_rate_given = true;
                                  },
                                  "general network: the failure rate of a node the file gives none (default 0: it "
                                  "never fails)")
                               ->type_name("RATE"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--link-rate",
                                  [&g](const std::string& text) {
                                      g.source.read.link_rate = ParseDefaultRate("--link-rate", text);
                                      g.source.read.link_rate_given = true;
                                  },
                                  "general network: the failure rate of a link the file gives none (default 0)")
                               ->type_name("RATE"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--node-repair-rate",
                                  [&g](const std::string& text) {
                                      // Repair rates have their own parser, separate from the
                                      // failure rates' ParseDefaultRate.
                                      g.source.read.node_repair_rate =
                                          ParseDefaultRepairRate("--node-repair-rate", text);
                                      g.source.read.node_repair_rate_given = true;
                                  },
                                  "general network: the repair rate of a node the file gives none (default 0: it "
                                  "is never repaired)")
                               ->type_name("RATE"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--link-repair-rate",
                                  [&g](const std::string& text) {
                                      g.source.read.link_repair_rate =
                                          ParseDefaultRepairRate("--link-repair-rate", text);
                                      g.source.read.link_repair_rate_given = true;
                                  },
                                  "general network: the repair rate of a link the file gives none (default 0)")
                               ->type_name("RATE"));
    // The attribute options go into only.general too, so the grouping loop at the end also covers
    // them.
    AddAttributeOptions(app, g, only);
    // --quiet is left out of only.general and given the heading directly, so it is not counted
    // among the general-only options.
    app.add_flag("--quiet", g.quiet, "general network: no progress bar on standard error")->group(kGeneralGroup);
    only.general.push_back(app.add_flag("--no-fallback", g.exact_strict,
                                        "general network, with --exact or --importance: a network past the exact "
                                        "engine's budget ends the run (exit 1) instead of leaving the trials' "
                                        "results alone with a note"));
    // A bare flag with a callback: giving it sets reduce to false, and leaving it out keeps
    // g.reduce as it was.
    only.general.push_back(app.add_flag_callback(
        "--no-reduce", [&g] { g.reduce = false; },
        "general network: run the trials and the exact engine on the network as read, without first dropping "
        "what lies off every path between the two nodes and merging links in series and in parallel"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--terminals",
                                  [&g](const std::string& text) { g.terminals = NodeList(text, "--terminals"); },
                                  "general network: the nodes that must stay joined to each other, ids or unique "
                                  "labels separated by commas, in place of --start and --end")
                               ->type_name("A,B,C"));
    // Must follow the registration of --estimator, which AddServiceOptions looks up.
    AddServiceOptions(app, g, only);
    only.general.push_back(app.add_flag("--all-terminal", g.all_terminal,
                                        "general network: every node must stay joined to every other, in place of "
                                        "--start and --end"));
    only.general.push_back(app.add_flag(
        "--availability", g.availability,
        "general network: also give the connection's availability with its elements repaired at their repair "
        "rates, exactly from the network's diagram: A and U in the steady state, the failure frequency, the mean "
        "up and down times, the downtime a year (times in hours), and A(t) at --times; with --importance each "
        "element's availability importance and share of the failures"));
    // Gives every option in only.general the one --help heading, including any the caller put
    // there before this call.
    for (CLI::Option* option : only.general) option->group(kGeneralGroup);
}

namespace {

// A run of more than two terminals has the trials' values, the exact
// diagram's and its availability; what takes a start and an end is refused
// before anything runs.
void CheckTerminalOptions(const GeneralOptions& g, const CommonOptions& common)
{
    // A run between a start and an end has nothing to check here.
    if (g.terminals.empty() && !g.all_terminal) return;
    // The option named in the refusal below is --all-terminal if it was given, else --terminals.
    const char* option = g.all_terminal ? "--all-terminal" : "--terminals";
    if (g.all_terminal && !g.terminals.empty())
        throw CLI::ValidationError("--all-terminal", "names every node: give it or --terminals, not both");
    // Both a start and an end count: either one given with terminals is refused.
    if (common.start || common.end)
        throw CLI::ValidationError(option, "replaces --start and --end: give the two nodes among the terminals");
}

// The service run counts the consumers the source reaches at the mission
// times; the options of a run between terminals, or of the pair's analyses,
// are refused before anything runs.
void CheckServiceOptions(const GeneralOptions& g, const CommonOptions& common)
{
    // An empty source means --source was not given; its callback refuses an empty text.
    if (g.service_source.empty()) return;
    if (g.times.empty())
        throw CLI::ValidationError("--source", "needs --times: the mission times at which the consumers still "
                                               "joined are counted, such as --times 100,1000");
    // Each entry is a test paired with the option it blames. The options are checked in this
    // order, and the first one found given is the one reported. ParsePart sets parts to at least
    // 1, so parts > 0 stands for --part having been given.
    const std::pair<bool, const char*> others[] = {{common.start.has_value(), "--start"},
                                                   {common.end.has_value(), "--end"},
                                                   {!g.terminals.empty(), "--terminals"},
                                                   {g.all_terminal, "--all-terminal"},
                                                   {g.availability, "--availability"},
                                                   {g.parts > 0, "--part"},
                                                   {!g.merge_files.empty(), "--merge"},
                                                   {common.importance, "--importance"},
                                                   {!common.plot_file.empty(), "--plot"}};
    for (const auto& [given, name] : others)
        if (given) throw CLI::ValidationError("--source", NotWithService(name));
}

}  // namespace

// Must run after parsing, once every option callback has filled g.
void PrepareGeneral(GeneralOptions& g, const CommonOptions& common, bool ten_node_file)
{
    // A whole copy of the shared options; the file report set at the end goes into this copy, not
    // into common.
    g.common = common;
    g.source.file = common.network_file;
    g.source.ten_node_file = ten_node_file;
    // An absent --start or --end becomes an empty string in g.
    g.start = common.start.value_or("");
    g.end = common.end.value_or("");
    if (common.trials) {
        // Trials arrive as text and are counted here. For example "0", "-3" and "1e6" are refused
        // unless ParseInt64 takes them as whole numbers of 1 or more. Without --trials, g.trials
        // keeps its value.
        const std::optional<int64_t> trials = ParseInt64(*common.trials);
        if (!trials || *trials < 1)
            throw CLI::ValidationError("--trials", "'" + *common.trials + "' is not a number of trials; allowed are "
                                                                          "whole numbers of 1 or more");
        g.trials = *trials;
    }
    // The terminal check runs first, so --terminals with --start is reported as a terminal error
    // even when --source is also given.
    CheckTerminalOptions(g, common);
    CheckServiceOptions(g, common);
    // Splitting trials into parts needs one seed for every part, which is what lets the merged
    // result match a single run.
    if (g.parts > 0 && !common.seed)
        throw CLI::ValidationError("--part", "needs --seed: every part of a run must draw from the same seed");
    RunFiles files = CommonFiles(common);
    // Each merge file is checked as an input, and the part's result file as an output, along with
    // the shared run's files.
    for (const std::string& part : g.merge_files) files.inputs.push_back({"--merge", part});
    files.outputs.push_back({"--part-out", g.part_file});
    g.common.report = CheckRunFiles(files);
}

}  // namespace velmira
