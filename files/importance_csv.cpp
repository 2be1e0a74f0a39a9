/*
 * Builds CSV text for importance measures and minimal cut sets. Each text is written through
 * ReplaceFileOrThrow, and any failure reason is wrapped in a CsvFileError naming the path. The
 * overload taking findings gathers one ImportanceCsvRow per element, optionally in a given order,
 * and passes them to the row-based builder. That way both importance writers share one header and
 * column order. Every number cell goes through CsvNumber and every name through CsvText.
 */
#include "files/importance_csv.h"

#include "files/atomic_file.h"
#include "files/csv_number.h"
#include "files/run_csv.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

void Write(const std::string& path, const std::string& text)
{
    // Turns the writer's failure reason into the CsvFileError that is thrown.
    ReplaceFileOrThrow(path, text, [&path](const std::string& reason) {
        return CsvFileError("The CSV file '" + path + "' cannot be written: " + reason);
    });
}

}  // namespace

std::string ImportanceCsvText(const std::vector<ImportanceCsvRow>& rows, double time)
{
    std::string csv = "element,kind,rate,time,birnbaum,criticality,raw,rrw,mttf_if_perfect,dmttf_drate\n";
    // Any kind other than ElementKind::Node is written as "link", and every row repeats the same
    // time.
    for (const ImportanceCsvRow& r : rows)
        csv += CsvText(r.element) + "," + (r.kind == ElementKind::Node ? "node" : "link") + "," + CsvNumber(r.rate) +
               "," + CsvNumber(time) + "," + CsvNumber(r.birnbaum) + "," + CsvNumber(r.criticality) + "," +
               CsvNumber(r.raw) + "," + CsvNumber(r.rrw) + "," + CsvNumber(r.mttf_if_perfect) + "," +
               CsvNumber(r.dmttf_drate) + "\n";
    return csv;
}

void WriteImportanceCsv(const std::string& path, const std::vector<ImportanceCsvRow>& rows, double time)
{
    Write(path, ImportanceCsvText(rows, time));
}

std::string CutSetsCsvText(const CutSets& cut_sets, const std::vector<std::string>& names)
{
    std::string csv = "order,elements,probability,time\n";
    // by_order[k] holds the sets of order k + 1. A set {2, 5} in by_order[1] with names A to F is
    // written as "2,C + F,<probability>,<time>". names.at throws std::out_of_range for an element
    // beyond names.
    for (size_t k = 0; k < cut_sets.by_order.size(); ++k)
        for (const CutSet& cut : cut_sets.by_order[k]) {
            std::string elements;
            for (int32_t e : cut.elements) elements += (elements.empty() ? "" : " + ") + names.at(size_t(e));
            csv += std::to_string(k + 1) + "," + CsvText(elements) + "," + CsvNumber(cut.probability) + "," +
                   CsvNumber(cut_sets.time) + "\n";
        }
    return csv;
}

void WriteCutSetsCsv(const std::string& path, const CutSets& cut_sets, const std::vector<std::string>& names)
{
    Write(path, CutSetsCsvText(cut_sets, names));
}

std::string ImportanceCsvText(const ImportanceFindings& f, const std::vector<size_t>* order)
{
    std::vector<ImportanceCsvRow> rows;
    // Indices in order past the last element are skipped. f.at.elements and f.mttf_effects are
    // read at the same index as f.elements, so each must have at least as many entries.
    for (size_t row = 0; row < (order ? order->size() : f.elements.size()); ++row) {
        const size_t i = order ? (*order)[row] : row;
        if (i >= f.elements.size()) continue;
        const Element& e = f.elements[i];
        const ElementImportance& m = f.at.elements[i];
        const MttfSensitivity& s = f.mttf_effects[i];
        rows.push_back({ElementName(e), e.kind, e.rate, m.birnbaum, m.criticality, m.raw, m.rrw, s.mttf_if_perfect,
                        s.dmttf_drate});
    }
    return ImportanceCsvText(rows, f.at.time);
}

void WriteImportanceCsv(const std::string& path, const ImportanceFindings& findings, const std::vector<size_t>* order)
{
    Write(path, ImportanceCsvText(findings, order));
}

}  // namespace velmira
