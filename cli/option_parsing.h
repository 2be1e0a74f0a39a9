// How velmira-cli reads the numbers and lists its options take: in the
// window's number grammar with "." as the decimal separator, each refusal a
// CLI11 validation error naming the option (a usage error, exit status 2).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/plot.h"

namespace velmira {

// The options of one kind of run only, to refuse them in the other.
struct OnlyFor {
    std::vector<CLI::Option*> ten_node;
    std::vector<CLI::Option*> general;
};

// Refuses the options among given that were used, by name: "applies " + why.
void RefuseOptions(const std::vector<CLI::Option*>& given, const std::string& why);

// A number option; a text parse does not take is refused with refusal.
template <typename Number, typename Parse>
CLI::Option* AddNumber(CLI::App& app, const char* name, Parse parse, const char* refusal, const std::string& help,
                       std::function<void(Number)> store)
{
    return app.add_option_function<std::string>(
        name,
        [name, parse, refusal, store](const std::string& text) {
            const std::optional<Number> parsed = parse(text);
            if (!parsed) throw CLI::ValidationError(name, "'" + text + "' " + refusal);
            store(*parsed);
        },
        help);
}

// An integer option whose help gives value as its default.
CLI::Option* AddInteger(CLI::App& app, const char* name, int32_t& value, const std::string& help);

std::optional<double> ParseRate(std::string_view text);
// A mission time: positive and finite.
std::optional<double> ParseMissionTime(std::string_view text);
// "t1,t2,...": times of 0 or more; refused as --times.
std::vector<double> ParseTimes(const std::string& text);
// "WxH", each side a whole number 1 to kMaxPlotSide.
constexpr int32_t kMaxPlotSide = 10000;
std::optional<PlotSize> ParsePlotSize(std::string_view text);
// A failure rate of 0 or more, refused as the option name.
double ParseDefaultRate(const std::string& name, const std::string& text);
// A repair rate of 0 or more, refused as the option name.
double ParseDefaultRepairRate(const std::string& name, const std::string& text);

}  // namespace velmira
