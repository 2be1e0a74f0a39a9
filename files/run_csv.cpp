/*
 * Builds a run's CSV as rows of "series,x,y,label" and writes the text whole through
 * ReplaceFileOrThrow. RunCsvText appends the rows in a fixed order: line points, bars, the
 * comparison's series, then each element's importance measures and each cut set. Every row goes
 * through AddRow, which formats both numbers with CsvNumber and quotes any non-empty label.
 */
#include "files/run_csv.h"

#include <cmath>

#include "files/atomic_file.h"
#include "files/csv_number.h"
#include "model/elements.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// "" for a value that is not finite, as a spreadsheet takes an empty cell.
// A label is digits from the model; quoted all the same, should one hold a comma.
std::string Quoted(const std::string& text)
{
    // Each double quote inside the text is doubled, so a"b is written as "a""b".
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void AddRow(std::string& csv, const char* series, double x, double y, const std::string& label)
{
    // An empty label leaves the fourth cell empty and unquoted, so such a row ends with "...,y,".
    csv += std::string(series) + "," + CsvNumber(x) + "," + CsvNumber(y) + "," + (label.empty() ? "" : Quoted(label)) +
           "\n";
}

void ImportanceRows(std::string& csv, const ImportanceFindings& f)
{
    // The same index i is used on f.elements, f.at.elements and f.mttf_effects, so the other two
    // lists must hold at least as many entries as f.elements.
    for (size_t i = 0; i < f.elements.size(); ++i) {
        const std::string name = ElementName(f.elements[i]);
        const ElementImportance& e = f.at.elements[i];
        const MttfSensitivity& m = f.mttf_effects[i];
        // Each element adds six rows, all at x = f.at.time, the time the importance measures were
        // computed for.
        AddRow(csv, "birnbaum", f.at.time, e.birnbaum, name);
        AddRow(csv, "criticality", f.at.time, e.criticality, name);
        AddRow(csv, "raw", f.at.time, e.raw, name);
        AddRow(csv, "rrw", f.at.time, e.rrw, name);
        AddRow(csv, "mttf_if_perfect", f.at.time, m.mttf_if_perfect, name);
        AddRow(csv, "dmttf_drate", f.at.time, m.dmttf_drate, name);
    }
    for (const std::vector<CutSet>& order : f.cut_sets.by_order)
        for (const CutSet& cut : order) {
            std::string names;
            // cut.elements holds indexes into f.elements, so a cut of elements A and B gets the
            // label "A + B".
            for (int32_t e : cut.elements) names += (names.empty() ? "" : " + ") + ElementName(f.elements[e]);
            // x is the cut set's order, its count of elements; a cut of two elements gives x = 2.
            AddRow(csv, "cut_set", static_cast<double>(cut.elements.size()), cut.probability, names);
        }
}

}  // namespace

std::string RunCsvText(const ChartSeriesValue& chart, const Comparison* comparison,
                       const ImportanceFindings* importance)
{
    std::string csv = "series,x,y,label\n";
    for (const ChartPoint& p : chart.line) AddRow(csv, "line", p.x, p.y, "");
    for (const ChartPoint& p : chart.bars) AddRow(csv, "bar", p.x, p.y, std::string(p.Label()));
    if (comparison) {
        // The exact and unreliability rows need has_exact, while the survival rows come with any
        // comparison; all three read indexes 0 to count - 1.
        if (comparison->has_exact) {
            for (int32_t i = 0; i < comparison->count; ++i)
                AddRow(csv, "exact", comparison->x[i], comparison->exact[i], "");
            for (int32_t i = 0; i < comparison->count; ++i)
                AddRow(csv, "unreliability", comparison->x[i], comparison->unreliability[i], "");
        }
        for (int32_t i = 0; i < comparison->count; ++i)
            AddRow(csv, "survival", comparison->x[i], comparison->survival[i], "");
    }
    if (importance) ImportanceRows(csv, *importance);
    return csv;
}

void WriteRunCsv(const std::string& path, const ChartSeriesValue& chart, const Comparison* comparison,
                 const ImportanceFindings* importance)
{
    // On failure, the reason is wrapped in a CsvFileError that names the path.
    ReplaceFileOrThrow(path, RunCsvText(chart, comparison, importance), [&path](const std::string& reason) {
        return CsvFileError("The CSV file '" + path + "' cannot be written: " + reason);
    });
}

}  // namespace velmira
