#include "files/run_csv.h"

#include <cmath>

#include "files/atomic_file.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// "" for a value that is not finite, as a spreadsheet takes an empty cell.
std::string Number(double value) { return std::isfinite(value) ? FormatRoundTrip(value) : std::string(); }

// A label is digits from the model; quoted all the same, should one hold a comma.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void Row(std::string& csv, const char* series, double x, double y, const std::string& label)
{
    csv += std::string(series) + "," + Number(x) + "," + Number(y) + "," + (label.empty() ? "" : Quoted(label)) + "\n";
}

}  // namespace

std::string RunCsvText(const RecordingChartSink& chart, const Comparison* comparison)
{
    std::string csv = "series,x,y,label\n";
    for (const auto& p : chart.Points(Series::Line)) Row(csv, "line", p.x, p.y, "");
    for (const auto& p : chart.Points(Series::Bars)) Row(csv, "bar", p.x, p.y, p.label);
    if (!comparison) return csv;
    if (comparison->has_exact)
        for (int32_t i = 0; i < comparison->count; ++i) Row(csv, "exact", comparison->x[i], comparison->exact[i], "");
    for (int32_t i = 0; i < comparison->count; ++i) Row(csv, "survival", comparison->x[i], comparison->survival[i], "");
    return csv;
}

void WriteRunCsv(const std::string& path, const RecordingChartSink& chart, const Comparison* comparison)
{
    const std::string failure = ReplaceFile(path, RunCsvText(chart, comparison));
    if (!failure.empty()) throw CsvFileError("The CSV file '" + path + "' cannot be written: " + failure);
}

}  // namespace velmira
