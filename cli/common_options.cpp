/*
 * Registers the options both kinds of run share on a CLI11 app, each callback or binding writing
 * into a CommonOptions captured by reference, so that object must outlive parsing. Start, end and
 * trials are kept as raw text for the run to interpret; the seed, plot size and importance time
 * are parsed and checked while the command line is read, failures surfacing as CLI11 errors with
 * the messages given here. CommonFiles then reports which paths these options read and write.
 */
#include "cli/common_options.h"

#include "cli/option_parsing.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

void AddRunOptions(CLI::App& app, CommonOptions& o)
{
    // Stores the text unparsed; the ten-node run reads these as numbers, a general run as node ids
    // and a count. name is a char pointer, so it is compared through std::string, and only
    // --trials gets the INT type name.
    const auto keep = [&app](const char* name, std::optional<std::string>& text, const std::string& help) {
        app.add_option_function<std::string>(name, [&text](const std::string& given) { text = given; }, help)
            ->type_name(name == std::string("--trials") ? "INT" : "ID");
    };
    keep("--start", o.start,
         "start node: 0 to 9 in the ten-node run (default 0), a node's id or unique label in a general network");
    keep("--end", o.end,
         "end node: 0 to 9 in the ten-node run (default 8), a node's id or unique label in a general network");
    keep("--trials", o.trials,
         "number of trials: 1 to 20000 in the ten-node run (default 6000), any number in a general network "
         "(default 10000)");
    // Left unset, o.seed stays empty and the run picks its own seed.
    AddNumber<uint32_t>(app, "--seed", ParseUInt32, "is not a valid seed; allowed are whole numbers 0 to 4294967295",
                        "seed of the random generator, 0 to 4294967295 (default: a new one for each run, printed with the results)",
                        [&o](uint32_t seed) { o.seed = seed; })
        ->type_name("UINT");
    app.add_option("--network", o.network_file,
                   "network file (default: the built-in network): a ten-node JSON file runs the ten-node run; "
                   "any other (JSON version 2 .json, GraphML .graphml/.xml, GML .gml, edge list "
                   ".edges/.edgelist/.el/.txt, CSV .csv/.tsv, Pajek .net/.paj; --format for other endings) runs "
                   "the analysis of a general network")
        ->type_name("FILE");
    app.add_option("--save-network", o.save_network_file,
                   "write the network of this run to this JSON file before the run (then run as usual); a "
                   "general network is written as JSON version 2")
        ->type_name("FILE");
}

void AddOutputOptions(CLI::App& app, CommonOptions& o)
{
    app.add_flag("--json", o.json, "print one JSON object instead of text");
    app.add_flag("--exact", o.exact,
                 "also give the exact mean time to failure and R(t) of the network without repair, the 95 % "
                 "interval of Tc and the trials' survival curve (a general network: at --times, else at the "
                 "survival curve's times)");
    // The option is kept so --plot-size can require it.
    CLI::Option* plot = app.add_option("--plot", o.plot_file,
                                       "draw the run's chart, as the window shows it (with --exact, its comparison "
                                       "too; for a general network its survival curve with its 95 % band), into "
                                       "this picture file: .png, .pdf or .svg; needs no display")
                            ->type_name("FILE");
    AddNumber<PlotSize>(app, "--plot-size", ParsePlotSize,
                        "is not a valid picture size; write WIDTHxHEIGHT, each 1 to 10000",
                        "with --plot, the chart's size in pixels on screen (default " +
                            std::to_string(kWindowChartWidth) + "x" + std::to_string(kWindowChartHeight) +
                            ", the chart in the window); a PNG has twice as many pixels each way, as the "
                            "window's export",
                        [&o](PlotSize size) { o.plot_size = size; })
        ->type_name("WxH")
        ->needs(plot);
    app.add_option("--csv", o.csv_file,
                   "write the run's series (line, bars, and with --exact the exact and survival curves; for a "
                   "general network the survival curve and R at --times, with their 95 % bands) to this CSV file")
        ->type_name("FILE");
    // Takes zero or one value: a bare --importance has empty text and leaves importance_time
    // empty, meaning the exact MTTF.
    app.add_option_function<std::string>(
           "--importance",
           [&o](const std::string& text) {
               // Set before checking the text, so a bare flag still turns importance on.
               o.importance = true;
               if (text.empty()) return;
               const std::optional<double> t = ParseMissionTime(text);
               // A bad time stops parsing with a validation error quoting the text, e.g. "-5" or
               // "abc".
               if (!t)
                   throw CLI::ValidationError("--importance", "'" + text +
                                                                  "' is not a valid mission time; allowed are "
                                                                  "finite numbers above 0, such as 5000 or 2.5E3");
               o.importance_time = t;
           },
           "also give each element's importance at mission time T (Birnbaum, criticality, RAW, RRW, the MTTF "
           "were it never to fail and the MTTF's slope in its rate) and the minimal cut sets with their "
           "probabilities at T, of the network without repair (default T: the exact mean time to failure); a "
           "general network gets the four measures at T from its exact diagram")
        ->expected(0, 1)
        ->type_name("[T]");
}

}  // namespace

void AddCommonOptions(CLI::App& app, CommonOptions& o)
{
    AddRunOptions(app, o);
    // Run options are registered first, so they lead the help listing.
    AddOutputOptions(app, o);
}

RunFiles CommonFiles(const CommonOptions& o)
{
    RunFiles files;
    // The built-in network reads no file, so an empty path adds no input.
    if (!o.network_file.empty()) files.inputs.push_back({"--network", o.network_file});
    // All three outputs are listed even when their paths are empty.
    files.outputs = {{"--save-network", o.save_network_file}, {"--plot", o.plot_file}, {"--csv", o.csv_file}};
    if (o.json) files.report_options.push_back("--json");
    return files;
}

}  // namespace velmira
