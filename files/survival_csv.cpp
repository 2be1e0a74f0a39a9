#include "files/survival_csv.h"

#include "core/exception.h"
#include "files/atomic_file.h"
#include "files/csv_number.h"
#include "files/run_csv.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

void AddRows(std::string& text, const char* series, const std::vector<SurvivalPoint>& points)
{
    for (const SurvivalPoint& p : points)
        text += std::string(series) + "," + CsvNumber(p.x) + "," + CsvNumber(p.survival) + "," +
                CsvNumber(p.ci95.low) + "," + CsvNumber(p.ci95.high) + "\n";
}

}  // namespace

std::string SurvivalCsvText(const TrialSummary& summary)
{
    std::string text = "series,x,y,low,high\n";
    AddRows(text, "survival", summary.survival);
    AddRows(text, "reliability", summary.at_times);
    return text;
}

void WriteSurvivalCsv(const std::string& path, const TrialSummary& summary)
{
    ReplaceFileOrThrow(path, SurvivalCsvText(summary), [&path](const std::string& reason) {
        return CsvFileError("The CSV file '" + path + "' cannot be written: " + reason);
    });
}

}  // namespace velmira
