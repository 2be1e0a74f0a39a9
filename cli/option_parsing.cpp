/*
 * Reads the values velmira-cli's options take, using the shared ParseDouble and ParseInt32 grammar
 * with "." as the decimal separator, and adds each kind's own range check. Functions that return
 * an optional leave the refusal to their caller; AddNumber words it. Functions that return a plain
 * value throw CLI::ValidationError themselves, naming the option. Zero is accepted for times and
 * default rates, but not for a mission time.
 */
#include "cli/option_parsing.h"

#include <cmath>

#include "text/number_grammar.h"

namespace velmira {

void RefuseOptions(const std::vector<CLI::Option*>& given, const std::string& why)
{
    // Only options actually given (count above zero) are refused. The first one found is named, so
    // the user hears of one at a time.
    for (const CLI::Option* option : given)
        if (option->count() > 0) throw CLI::ValidationError(option->get_name(), "applies " + why);
}

CLI::Option* AddInteger(CLI::App& app, const char* name, int32_t& value, const std::string& help)
{
    // The help text's default is read from value when the option is added, so value must already
    // hold its default before this call. The callback overwrites value only when the option is
    // given.
    return AddNumber<int32_t>(app, name, ParseInt32, "is not a valid integer value",
                              help + " (default " + std::to_string(value) + ")",
                              [&value](int32_t parsed) { value = parsed; })
        ->type_name("INT");
}

std::optional<double> ParseRate(std::string_view text) { return ParseDouble(text, "."); }

std::optional<double> ParseMissionTime(std::string_view text)
{
    const std::optional<double> t = ParseDouble(text, ".");
    // The negated comparison is also true for NaN, so NaN is refused along with zero and
    // negatives.
    if (!t || !(*t > 0.0) || !std::isfinite(*t)) return std::nullopt;
    return t;
}

std::vector<double> ParseTimes(const std::string& text)
{
    std::vector<double> times;
    size_t from = 0;
    // Splits at every comma, so a leading, trailing or doubled comma hands an empty item to
    // ParseDouble like any other. "1000,2.5E3" yields 1000 and 2500.
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::optional<double> t = ParseDouble(item, ".");
        if (!t || !(*t >= 0.0) || !std::isfinite(*t))
            throw CLI::ValidationError("--times", "'" + item +
                                                      "' is not a valid time; write times of 0 or more separated by "
                                                      "commas, such as 1000,2.5E3");
        times.push_back(*t);
        if (comma == std::string::npos) return times;
        from = comma + 1;
    }
}

std::optional<PlotSize> ParsePlotSize(std::string_view text)
{
    // The first x or X splits the text, so "800x600" gives a width of 800 and a height of 600.
    // Everything after that x, including any second x, goes to ParseInt32 as the height.
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int32_t> width = ParseInt32(text.substr(0, x));
    const std::optional<int32_t> height = ParseInt32(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxPlotSide || *height > kMaxPlotSide)
        return std::nullopt;
    return PlotSize{*width, *height};
}

double ParseDefaultRate(const std::string& name, const std::string& text)
{
    const std::optional<double> rate = ParseDouble(text, ".");
    // Zero is a valid failure rate here, unlike a mission time. The negated test also refuses NaN.
    if (!rate || !(*rate >= 0.0) || !std::isfinite(*rate))
        throw CLI::ValidationError(name, "'" + text + "' is not a failure rate; allowed are finite numbers of 0 or more");
    return *rate;
}

// Same checks as ParseDefaultRate; only the message differs, adding that 0 means never repaired.
double ParseDefaultRepairRate(const std::string& name, const std::string& text)
{
    const std::optional<double> rate = ParseDouble(text, ".");
    if (!rate || !(*rate >= 0.0) || !std::isfinite(*rate))
        throw CLI::ValidationError(name, "'" + text + "' is not a repair rate; allowed are finite numbers of 0 or "
                                                      "more (0: never repaired)");
    return *rate;
}

}  // namespace velmira
