// The table of the vulnerable elements as CSV: one row per element of the run
// with its name, kind, rate and every importance measure at the mission time.
// Numbers carry 17 significant digits and "." whatever the locale; a value
// that is not finite is an empty cell.
#pragma once

#include <string>
#include <vector>

#include "model/importance_findings.h"

namespace velmira {

// The rows in the order of the elements, or in order (element indices) where given.
std::string ImportanceCsvText(const ImportanceFindings& findings, const std::vector<size_t>* order = nullptr);

// Writes the text to path as a whole or not at all; throws CsvFileError naming the file.
void WriteImportanceCsv(const std::string& path, const ImportanceFindings& findings,
                        const std::vector<size_t>* order = nullptr);

}  // namespace velmira
