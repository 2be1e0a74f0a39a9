#include "files/importance_csv.h"

#include "files/atomic_file.h"
#include "files/csv_number.h"
#include "files/run_csv.h"
#include "text/number_grammar.h"

namespace velmira {

std::string ImportanceCsvText(const ImportanceFindings& f, const std::vector<size_t>* order)
{
    std::string csv = "element,kind,rate,time,birnbaum,criticality,raw,rrw,mttf_if_perfect,dmttf_drate\n";
    for (size_t row = 0; row < (order ? order->size() : f.elements.size()); ++row) {
        const size_t i = order ? (*order)[row] : row;
        if (i >= f.elements.size()) continue;
        const Element& e = f.elements[i];
        const ElementImportance& m = f.at.elements[i];
        const MttfSensitivity& s = f.mttf_effects[i];
        csv += ElementName(e) + "," + (e.kind == ElementKind::Node ? "node" : "link") + "," + CsvNumber(e.rate) + "," +
               CsvNumber(f.at.time) + "," + CsvNumber(m.birnbaum) + "," + CsvNumber(m.criticality) + "," +
               CsvNumber(m.raw) + "," + CsvNumber(m.rrw) + "," + CsvNumber(s.mttf_if_perfect) + "," +
               CsvNumber(s.dmttf_drate) + "\n";
    }
    return csv;
}

void WriteImportanceCsv(const std::string& path, const ImportanceFindings& findings, const std::vector<size_t>* order)
{
    ReplaceFileOrThrow(path, ImportanceCsvText(findings, order), [&path](const std::string& reason) {
        return CsvFileError("The CSV file '" + path + "' cannot be written: " + reason);
    });
}

}  // namespace velmira
