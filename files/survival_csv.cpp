/*
 * Builds the survival CSV of a trial summary and writes it through ReplaceFileOrThrow. Rare-event
 * rows are added when rare is non-null, and availability rows when availability is non-null.
 * SurvivalCsvText chooses the header and a row tail from whether rare is given. Each helper
 * appends that tail, so every row has as many cells as the header.
 */
#include "files/survival_csv.h"

#include <utility>

#include "core/exception.h"
#include "files/atomic_file.h"
#include "files/csv_number.h"
#include "files/run_csv.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

void AddRows(std::string& text, const char* series, const std::vector<SurvivalPoint>& points, const char* tail)
{
    for (const SurvivalPoint& p : points)
        text += std::string(series) + "," + CsvNumber(p.x) + "," + CsvNumber(p.survival) + "," +
                CsvNumber(p.ci95.low) + "," + CsvNumber(p.ci95.high) + tail + "\n";
}

void AddRareRows(std::string& text, const RareEventSummary& rare)
{
    for (const UnreliabilityEstimate& e : rare.chosen)
        text += "unreliability," + CsvNumber(e.time) + "," + CsvNumber(e.U) + "," + CsvNumber(e.ci95.low) + "," +
                CsvNumber(e.ci95.high) + "," + CsvNumber(e.relative_error) + "," + EstimatorName(e.estimator) + "\n";
    const MeanTimeEstimate& m = rare.mttf;
    // The mttf row has no time or relative error, so those two cells stay empty and the row still
    // has seven cells.
    text += "mttf,," + CsvNumber(m.mean) + "," + CsvNumber(m.ci95.low) + "," + CsvNumber(m.ci95.high) + ",," +
            EstimatorName(m.estimator) + "\n";
}

void AddAvailabilityRows(std::string& text, const NetworkAvailability& a, const char* tail)
{
    for (const AvailabilityAtTime& p : a.at_times)
        text += "availability," + CsvNumber(p.time) + "," + CsvNumber(p.availability) + ",," + tail + "\n";
    // Steady-state values have no time, so their x cell stays empty.
    const std::pair<const char*, double> steady[] = {{"availability", a.availability},
                                                     {"unavailability", a.unavailability},
                                                     {"failure_frequency", a.frequency},
                                                     {"mut", a.mean_up_time},
                                                     {"mdt", a.mean_down_time}};
    for (const auto& [series, value] : steady) text += std::string(series) + ",," + CsvNumber(value) + ",," + tail + "\n";
}

}  // namespace

std::string SurvivalCsvText(const TrialSummary& summary, const RareEventSummary* rare,
                            const NetworkAvailability* availability)
{
    // With rare the header has seven columns. Survival rows have five cells, so ",," adds two
    // empty ones, e.g. "survival,1,0.9,0.8,0.95,,".
    const char* tail = rare ? ",," : "";
    std::string text = rare ? "series,x,y,low,high,relative_error,estimator\n" : "series,x,y,low,high\n";
    AddRows(text, "survival", summary.survival, tail);
    AddRows(text, "reliability", summary.at_times, tail);
    if (rare) AddRareRows(text, *rare);
    if (availability) AddAvailabilityRows(text, *availability, tail);
    return text;
}

void WriteSurvivalCsv(const std::string& path, const TrialSummary& summary, const RareEventSummary* rare,
                      const NetworkAvailability* availability)
{
    ReplaceFileOrThrow(path, SurvivalCsvText(summary, rare, availability), [&path](const std::string& reason) {
        return CsvFileError("The CSV file '" + path + "' cannot be written: " + reason);
    });
}

}  // namespace velmira
