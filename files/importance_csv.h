// The table of the vulnerable elements as CSV: one row per element of the run
// with its name, kind, rate and every importance measure at the mission time.
// Numbers carry 17 significant digits and "." whatever the locale; a value
// that is not finite is an empty cell.
#pragma once

#include <string>
#include <vector>

#include "model/importance_findings.h"

namespace velmira {

// One element's row, for a system of any size.
struct ImportanceCsvRow {
    std::string element;
    ElementKind kind;
    double rate;
    double birnbaum, criticality, raw, rrw, mttf_if_perfect, dmttf_drate;
};

// The rows as given, each at time; a name holding a comma, a quote or a
// line break is quoted as RFC 4180 quotes it.
std::string ImportanceCsvText(const std::vector<ImportanceCsvRow>& rows, double time);
void WriteImportanceCsv(const std::string& path, const std::vector<ImportanceCsvRow>& rows, double time);

// The minimal cut sets, order by order as listed: "order,elements,probability",
// the elements by name (names[i] for element i) joined by " + ", at their time.
std::string CutSetsCsvText(const CutSets& cut_sets, const std::vector<std::string>& names);
void WriteCutSetsCsv(const std::string& path, const CutSets& cut_sets, const std::vector<std::string>& names);

// The rows in the order of the elements, or in order (element indices) where given.
std::string ImportanceCsvText(const ImportanceFindings& findings, const std::vector<size_t>* order = nullptr);

// Writes the text to path as a whole or not at all; throws CsvFileError naming the file.
void WriteImportanceCsv(const std::string& path, const ImportanceFindings& findings,
                        const std::vector<size_t>* order = nullptr);

}  // namespace velmira
