/*
 * Builds a service CSV with the columns series,consumer,x,y,low,high and writes it through
 * ReplaceFileOrThrow. ServiceCsvText adds four blocks in order: expected_joined per mission time,
 * exact_expected_joined, joined per consumer point, then exact per consumer, each row built by
 * Row.
 */
#include "files/service_csv.h"

#include "files/atomic_file.h"
#include "files/csv_number.h"
#include "files/run_csv.h"

namespace velmira {

namespace {

std::string Row(const char* series, const std::string& consumer, double x, double y, const std::string& low,
                const std::string& high)
{
    // Only consumer goes through CsvText. low and high arrive already formatted, so an empty
    // string leaves those cells empty.
    return std::string(series) + "," + CsvText(consumer) + "," + CsvNumber(x) + "," + CsvNumber(y) + "," + low + "," +
           high + "\n";
}

}  // namespace

std::string ServiceCsvText(const ServiceSummary& s, const std::vector<std::string>& consumers,
                           const std::vector<std::vector<double>>& exact, const std::vector<double>& exact_expected)
{
    std::string text = "series,consumer,x,y,low,high\n";
    for (size_t i = 0; i < s.times.size(); ++i) {
        // expected_ci95 is read at i only when has_interval is true; otherwise low and high stay
        // empty.
        const std::string low = s.has_interval ? CsvNumber(s.expected_ci95[i].low) : "";
        const std::string high = s.has_interval ? CsvNumber(s.expected_ci95[i].high) : "";
        text += Row("expected_joined", "", s.times[i], s.expected_joined[i], low, high);
    }
    for (size_t i = 0; i < exact_expected.size(); ++i)
        text += Row("exact_expected_joined", "", s.times[i], exact_expected[i], "", "");
    for (size_t c = 0; c < s.consumers.size(); ++c)
        for (const SurvivalPoint& p : s.consumers[c])
            text += Row("joined", consumers[c], p.x, p.survival, CsvNumber(p.ci95.low), CsvNumber(p.ci95.high));
    // An empty exact[c] adds no rows for that consumer. Each value is paired with s.times at the
    // same index.
    for (size_t c = 0; c < exact.size(); ++c)
        for (size_t i = 0; i < exact[c].size(); ++i)
            text += Row("exact", consumers[c], s.times[i], exact[c][i], "", "");
    return text;
}

void WriteServiceCsv(const std::string& path, const ServiceSummary& summary,
                     const std::vector<std::string>& consumers, const std::vector<std::vector<double>>& exact,
                     const std::vector<double>& exact_expected)
{
    const std::string text = ServiceCsvText(summary, consumers, exact, exact_expected);
    ReplaceFileOrThrow(path, text, [&path](const std::string& reason) {
        return CsvFileError("The CSV file '" + path + "' cannot be written: " + reason);
    });
}

}  // namespace velmira
