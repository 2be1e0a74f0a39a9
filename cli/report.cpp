/*
 * Writes the result of one run from a RunReport, either as a text report or as a single JSON
 * object. Both carry the parameters and seed, the path and element counts, the statistics, the
 * histogram bars and line, and, when present, the paths, the comparison with the exact curves and
 * the importance findings. The JSON is assembled by hand, with JsonNumber and JsonString for
 * values. Each optional section therefore writes its own leading comma, and the members keep a
 * fixed order. Text columns are laid out with snprintf into fixed-size buffers.
 */
#include "cli/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/chart_series.h"
#include "model/elements.h"
#include "model/paths.h"
#include "cli/report_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// Writes the path table as a JSON array of arrays of node numbers, one inner array per row. Each
// row is cut to the length PathLength reports, and the number of rows comes from PathCount.
void WritePaths(std::ostream& out, const PathTable& table)
{
    out << "[";
    const int32_t rows = PathCount(table);
    for (int32_t r = 0; r < rows; ++r) {
        out << (r ? ", [" : "[");
        const int32_t length = PathLength(table[r]);
        for (int32_t s = 0; s < length; ++s) out << (s ? ", " : "") << table[r][s];
        out << "]";
    }
    out << "]";
}

// Same rows as WritePaths, one path per line, each node preceded by a space after a one-space
// indent.
void WriteTextPaths(std::ostream& out, const PathTable& table)
{
    out << "\nPaths, node by node from the start\n";
    const int32_t rows = PathCount(table);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t length = PathLength(table[r]);
        out << " ";
        for (int32_t s = 0; s < length; ++s) out << " " << table[r][s];
        out << "\n";
    }
}

void WriteTextComparison(std::ostream& out, const ModelState& s, const Comparison& c)
{
    // Without an interval the range is replaced by text. The exact MTTF is marked as the network's
    // without repair whenever repair is on.
    out << "Tc 95 %        "
        << (c.has_interval ? Human(c.tc_ci95.low) + " to " + Human(c.tc_ci95.high) : std::string("none (one trial)"))
        << "\n"
        << "Exact MTTF     " << Human(c.exact_mttf) << (s.recovery ? " (the network without repair)" : "") << "\n";
}

void WriteTextCurves(std::ostream& out, const ChartSeriesValue& chart, const Comparison& c)
{
    const std::vector<ChartPoint>& line = chart.line;
    // 1 - R in E notation: near R = 1 its digits are all the column can show.
    out << "\n           time          line       exact R       exact U      trials S\n";
    // Rows follow the comparison's count. The simulated line may be shorter, and where it is, its
    // column shows 0 instead of reading past the end.
    for (int32_t i = 0; i < c.count; ++i) {
        char text[112];
        std::snprintf(text, sizeof text, "%15.6g %13.6f %13.6f %13.6e %13.6f\n", c.x[i],
                      i < static_cast<int32_t>(line.size()) ? line[i].y : 0.0, c.exact[i], c.unreliability[i],
                      c.survival[i]);
        out << text;
    }
}

void WriteJsonPairs(std::ostream& out, const double* x, const double* y, int32_t count)
{
    out << "[";
    // x and y must each hold at least count values; the output is [[x0, y0], [x1, y1], ...].
    for (int32_t i = 0; i < count; ++i) out << (i ? ", [" : "[") << JsonNumber(x[i]) << ", " << JsonNumber(y[i]) << "]";
    out << "]";
}

void WriteJsonComparison(std::ostream& out, const Comparison& c)
{
    // Opens with a comma because it is appended after the report's other members and is never
    // first.
    out << ", \"exact\": {\"MTTF\": " << JsonNumber(c.exact_mttf) << ", \"curve\": ";
    WriteJsonPairs(out, c.x, c.exact, c.count);
    out << ", \"unreliability\": ";
    WriteJsonPairs(out, c.x, c.unreliability, c.count);
    out << "}, \"Tc_ci95\": ";
    // Tc_ci95 is always present, as null when there is no interval, so a reader finds the key
    // either way.
    if (c.has_interval)
        out << "[" << JsonNumber(c.tc_ci95.low) << ", " << JsonNumber(c.tc_ci95.high) << "]";
    else
        out << "null";
    out << ", \"survival\": ";
    WriteJsonPairs(out, c.x, c.survival, c.count);
}

// The orders a report lists: up to the last whole one, and when no higher
// order exists only up to the last that has a cut set.
int32_t ListedOrders(const CutSets& c)
{
    // Example: whole_orders is 4 and the by_order sizes are 3, 5, 0, 0. With no higher orders the
    // trailing empty orders are dropped and 2 are listed. Otherwise all 4 are kept, including the
    // empty ones.
    int32_t orders = c.whole_orders;
    if (c.no_higher_orders)
        while (orders > 0 && c.by_order[orders - 1].empty()) --orders;
    return orders;
}

std::string CutSetNote(const CutSets& c)
{
    // Empty when the listing is complete. Otherwise it gives how many sets were listed up to
    // whole_orders. When listed_limit is set it adds that more exist; when it is not, that the
    // search stopped at its limit.
    if (c.complete) return "";
    return std::to_string(c.listed) + " cut sets of order <= " + std::to_string(c.whole_orders) + " listed; " +
           (c.listed_limit ? "more exist" : "the search stopped at its limit, more may exist");
}

// Six significant digits in printf %g style, which keeps the text table's columns narrow.
std::string Short(double value) { return FormatPrintfG(value, 6); }

void WriteTextImportance(std::ostream& out, const ImportanceFindings& f)
{
    out << "\nImportance at t = " << Human(f.at.time) << ", R(t) = " << Human(f.at.reliability)
        << ", most important first\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-10s %12s %12s %12s %12s %12s %15s %13s\n", "element", "rate", "Birnbaum",
                  "criticality", "RAW", "RRW", "MTTF if perfect", "dMTTF/drate");
    out << line;
    // f.elements, f.at.elements and f.mttf_effects are indexed together, so they must have the
    // same length. Elements are ordered by descending Birnbaum importance, and stable_sort keeps
    // ties in element order, so equal values list the same way on every run.
    std::vector<size_t> order(f.elements.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return f.at.elements[a].birnbaum > f.at.elements[b].birnbaum; });
    for (size_t i : order) {
        const ElementImportance& e = f.at.elements[i];
        const MttfSensitivity& m = f.mttf_effects[i];
        std::snprintf(line, sizeof line, "%-10s %12s %12s %12s %12s %12s %15s %13s\n",
                      ElementName(f.elements[i]).c_str(), Short(f.elements[i].rate).c_str(), Short(e.birnbaum).c_str(),
                      Short(e.criticality).c_str(), Short(e.raw).c_str(), Short(e.rrw).c_str(),
                      Short(m.mttf_if_perfect).c_str(), Short(m.dmttf_drate).c_str());
        out << line;
    }
    const CutSets& c = f.cut_sets;
    out << "\nMinimal cut sets of order <= " << c.max_order << ", the probability that all have failed by t = "
        << Human(c.time) << "\n";
    // k counts orders from 1, while by_order is zero-based.
    for (int32_t k = 1; k <= ListedOrders(c); ++k) {
        const std::vector<CutSet>& sets = c.by_order[k - 1];
        out << "  order " << k << ": " << sets.size() << "\n";
        for (const CutSet& cut : sets) {
            std::string names;
            // Cut set elements are indices into f.elements, joined with " + " in the order the set
            // holds them.
            for (int32_t e : cut.elements) names += (names.empty() ? "" : " + ") + ElementName(f.elements[e]);
            std::snprintf(line, sizeof line, "    %-40s %12s\n", names.c_str(), Short(cut.probability).c_str());
            out << line;
        }
    }
    // The note appears only when the listing is incomplete, matching the note member of the JSON.
    if (!c.complete) out << "  " << CutSetNote(c) << "\n";
}

void WriteJsonImportance(std::ostream& out, const ImportanceFindings& f)
{
    // Unlike the text table, the JSON keeps the elements in their own order, unsorted.
    out << ", \"importance_time\": " << JsonNumber(f.at.time) << ", \"importance\": [";
    for (size_t i = 0; i < f.elements.size(); ++i) {
        const Element& el = f.elements[i];
        const ElementImportance& e = f.at.elements[i];
        const MttfSensitivity& m = f.mttf_effects[i];
        out << (i ? ", {" : "{") << "\"element\": " << JsonString(ElementName(el))
            << ", \"kind\": " << (el.kind == ElementKind::Node ? "\"node\"" : "\"link\"")
            << ", \"rate\": " << JsonNumber(el.rate) << ", \"birnbaum\": " << JsonNumber(e.birnbaum)
            << ", \"criticality\": " << JsonNumber(e.criticality) << ", \"raw\": " << JsonNumber(e.raw)
            << ", \"rrw\": " << JsonNumber(e.rrw) << ", \"mttf_if_perfect\": " << JsonNumber(m.mttf_if_perfect)
            << ", \"dmttf_drate\": " << JsonNumber(m.dmttf_drate) << "}";
    }
    const CutSets& c = f.cut_sets;
    // count is the total listed across all orders, while each by_order entry carries its own
    // count.
    out << "], \"cut_sets\": {\"time\": " << JsonNumber(c.time) << ", \"max_order\": " << c.max_order
        << ", \"complete\": " << (c.complete ? "true" : "false") << ", \"whole_orders\": " << c.whole_orders
        << ", \"no_higher_orders\": " << (c.no_higher_orders ? "true" : "false") << ", \"count\": " << c.listed;
    if (!c.complete) out << ", \"note\": " << JsonString(CutSetNote(c));
    out << ", \"by_order\": [";
    for (int32_t k = 1; k <= ListedOrders(c); ++k) {
        const std::vector<CutSet>& sets = c.by_order[k - 1];
        out << (k > 1 ? ", {" : "{") << "\"order\": " << k << ", \"count\": " << sets.size() << ", \"sets\": [";
        for (size_t j = 0; j < sets.size(); ++j) {
            out << (j ? ", {" : "{") << "\"elements\": [";
            for (size_t e = 0; e < sets[j].elements.size(); ++e)
                out << (e ? ", " : "") << JsonString(ElementName(f.elements[sets[j].elements[e]]));
            out << "], \"probability\": " << JsonNumber(sets[j].probability) << "}";
        }
        out << "]}";
    }
    out << "]}";
}

}  // namespace

void WriteTextReport(std::ostream& out, const RunReport& r, bool with_paths)
{
    const ModelState& s = r.state;
    // Labels are padded to 15 columns so the values line up. The node count is derived as elements
    // minus links.
    out << "Start node     " << s.jstart << "\n"
        << "End node       " << s.jend << "\n"
        << "Trials         " << s.ntests << "\n"
        << "Bars           " << s.nbars << "\n"
        << "Repair         " << (s.recovery ? "on, rate " + Human(s.repair_speed) : std::string("off")) << "\n"
        << "Seed           " << r.seed << "\n"
        << (r.chooser == ElementChooser::Proportional ? "Chooser        proportional\n" : "")
        << "Paths          " << r.summary.path_count << "\n"
        << "Elements       " << r.summary.element_count << " (" << r.summary.element_count - r.summary.link_count << " nodes, "
        << r.summary.link_count << " links)\n"
        << "Tc             " << Human(s.Tc) << "\n"
        << "Tmin           " << Human(s.Tmin) << "\n"
        << "Tmax           " << Human(s.Tmax) << "\n";
    // Trep and Kr are printed only when repair is on, whereas the JSON statistics always carry
    // them.
    if (s.recovery) {
        out << "Trep           " << Human(s.Trep) << "\n"
            << "Kr             " << Human(s.Kr) << "\n";
    }
    if (r.comparison) WriteTextComparison(out, s, *r.comparison);
    out << "\n     bar centre        height   label\n";
    for (const ChartPoint& bar : r.chart.bars) {
        char line[96];
        const std::string_view label = bar.Label();
        // %.*s with the view's size prints the label without needing a terminating zero, which a
        // string_view need not have. The width 7 right-aligns it.
        std::snprintf(line, sizeof line, "%15.6g %13.6f %7.*s\n", bar.x, bar.y, static_cast<int>(label.size()),
                      label.data());
        out << line;
    }
    // Text order: statistics, the comparison's summary, bars, the curves table, paths, then
    // importance. The curves need the comparison, because its count and x values drive the rows.
    if (r.comparison) WriteTextCurves(out, r.chart, *r.comparison);
    if (with_paths) WriteTextPaths(out, s.path_backup);
    if (r.importance) WriteTextImportance(out, *r.importance);
}

void WriteJsonReport(std::ostream& out, const RunReport& r, bool with_paths)
{
    const ModelState& s = r.state;
    // repair_rate is written even when repair is off, so the parameters object keeps one shape,
    // apart from the optional chooser.
    out << "{\"parameters\": {\"start\": " << s.jstart << ", \"end\": " << s.jend << ", \"trials\": " << s.ntests
        << ", \"bars\": " << s.nbars << ", \"repair\": " << (s.recovery ? "true" : "false")
        << ", \"repair_rate\": " << JsonNumber(s.repair_speed) << ", \"seed\": " << r.seed
        << (r.chooser == ElementChooser::Proportional ? ", \"chooser\": \"proportional\"" : "") << "}";
    out << ", \"path_count\": " << r.summary.path_count << ", \"element_count\": " << r.summary.element_count
        << ", \"link_count\": " << r.summary.link_count;
    out << ", \"statistics\": {\"Tc\": " << JsonNumber(s.Tc) << ", \"Tmin\": " << JsonNumber(s.Tmin)
        << ", \"Tmax\": " << JsonNumber(s.Tmax) << ", \"Trep\": " << JsonNumber(s.Trep)
        << ", \"Kr\": " << JsonNumber(s.Kr) << "}";
    out << ", \"line\": [";
    // first selects the separator, since the arrays are written by hand and commas must be placed
    // explicitly.
    bool first = true;
    for (const ChartPoint& p : r.chart.line) {
        out << (first ? "[" : ", [") << JsonNumber(p.x) << ", " << JsonNumber(p.y) << "]";
        first = false;
    }
    out << "], \"bars\": [";
    first = true;
    for (const ChartPoint& b : r.chart.bars) {
        out << (first ? "{" : ", {") << "\"x\": " << JsonNumber(b.x) << ", \"y\": " << JsonNumber(b.y)
            << ", \"label\": " << JsonString(std::string(b.Label())) << "}";
        first = false;
    }
    out << "]";
    // Optional members follow in a fixed order: paths, comparison, importance. Each opens with its
    // own comma, so only the final brace closes the object.
    if (with_paths) {
        out << ", \"paths\": ";
        WritePaths(out, s.path_backup);
    }
    if (r.comparison) WriteJsonComparison(out, *r.comparison);
    if (r.importance) WriteJsonImportance(out, *r.importance);
    out << "}\n";
}

}  // namespace velmira
