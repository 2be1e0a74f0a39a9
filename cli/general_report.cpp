/*
 * Writes a general run's report, as aligned text by WriteGeneralText or as one JSON object on one
 * line by WriteGeneralJson. Both read the same GeneralReport and always use its trial summary.
 * They add the reduction, rare-event, exact, availability and repair sections only when those are
 * present. The JSON is built by hand: each helper writes keys that start with ", " into the object
 * the caller has open, and only WriteGeneralJson opens and closes the outer braces. The exact
 * engine's importance rows come out by falling Birnbaum measure in both formats.
 */
#include "cli/general_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/availability_report.h"
#include "cli/report_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// The elements by falling Birnbaum measure, the order a reader scans them in.
std::vector<size_t> ByImportance(const NetworkExact& exact)
{
    // Starts from the identity order 0..n-1, and the callers then index element_names and
    // element_rates with the same indices.
    std::vector<size_t> order(exact.importance->elements.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort keeps tied elements in file order. For example Birnbaum values {0.2, 0.5, 0.2}
    // give the order {1, 0, 2}.
    std::stable_sort(order.begin(), order.end(), [&exact](size_t a, size_t b) {
        return exact.importance->elements[a].birnbaum > exact.importance->elements[b].birnbaum;
    });
    return order;
}

// The curve and unreliability vectors are read at the same index, so they must be the same length
// and line up time by time.
void WriteTextExact(std::ostream& out, const NetworkExact& exact)
{
    if (exact.engine == NetworkExact::Engine::Sweep)
        out << "\nExact MTTF     " << Human(exact.mttf) << " (a forward sweep of " << exact.sweep_states << " states)\n";
    else
        out << "\nExact MTTF     " << Human(exact.mttf) << " (a diagram of " << exact.diagram_size << " decisions)\n";
    // 1 - R in E notation: near R = 1 its digits are all the column can show.
    out << "\n           time      exact R(t)      exact U(t)\n";
    for (size_t i = 0; i < exact.curve.size(); ++i) {
        // snprintf cuts any line that is too long to the buffer's size instead of overflowing it.
        char line[80];
        std::snprintf(line, sizeof line, "%15.6g %15.9f %15.6e\n", exact.curve[i].first, exact.curve[i].second,
                      exact.unreliability[i].second);
        out << line;
    }
    // The importance table is written only when the exact engine computed one; ByImportance
    // depends on it being there.
    if (!exact.importance) return;
    const GeneralImportanceAtTime& at = *exact.importance;
    out << "\nImportance at t = " << Human(at.time) << ", R(t) = " << Human(at.reliability) << "\n";
    char line[200];
    std::snprintf(line, sizeof line, "%-30s %12s %12s %12s %12s %12s\n", "element", "rate", "Birnbaum", "criticality",
                  "RAW", "RRW");
    out << line;
    for (size_t i : ByImportance(exact)) {
        const GeneralElementImportance& e = at.elements[i];
        // The row's format leaves out the name, which NameColumn writes first so that names of any
        // length get the same column treatment.
        std::snprintf(line, sizeof line, " %12.6g %12.6g %12.6g %12.6g %12.6g\n", exact.element_rates[i],
                      e.birnbaum, e.criticality, e.raw, e.rrw);
        out << NameColumn(exact.element_names[i]) << line;
    }
}

// Writes [[x, y], ...]; an empty vector gives [].
void WriteJsonPairs(std::ostream& out, const std::vector<std::pair<double, double>>& pairs)
{
    out << "[";
    for (size_t i = 0; i < pairs.size(); ++i)
        out << (i ? ", [" : "[") << JsonNumber(pairs[i].first) << ", " << JsonNumber(pairs[i].second) << "]";
    out << "]";
}

void WriteJsonExact(std::ostream& out, const NetworkExact& exact)
{
    // Opens the "exact" object after a leading comma, so the caller must have an object open.
    out << ", \"exact\": {\"MTTF\": " << JsonNumber(exact.mttf);
    // The stored diagram's outputs name no engine, as before the sweep was one.
    if (exact.engine == NetworkExact::Engine::Sweep)
        out << ", \"engine\": \"sweep\", \"sweep_states\": " << exact.sweep_states;
    else
        out << ", \"diagram_size\": " << exact.diagram_size;
    out << ", \"curve\": ";
    WriteJsonPairs(out, exact.curve);
    out << ", \"unreliability\": ";
    WriteJsonPairs(out, exact.unreliability);
    // The exact object closes here, so importance_time and importance become keys of the outer
    // object, next to "exact".
    out << "}";
    if (!exact.importance) return;
    const GeneralImportanceAtTime& at = *exact.importance;
    out << ", \"importance_time\": " << JsonNumber(at.time) << ", \"importance\": [";
    bool first = true;
    for (size_t i : ByImportance(exact)) {
        const GeneralElementImportance& e = at.elements[i];
        // first switches the separator: "{" for the first row, and ", {" for every row after it.
        out << (first ? "{" : ", {") << "\"element\": " << JsonString(exact.element_names[i])
            << ", \"kind\": " << (e.element.kind == ElementKind::Node ? "\"node\"" : "\"link\"")
            << ", \"index\": " << e.element.index << ", \"rate\": " << JsonNumber(exact.element_rates[i])
            << ", \"birnbaum\": " << JsonNumber(e.birnbaum) << ", \"criticality\": " << JsonNumber(e.criticality)
            << ", \"raw\": " << JsonNumber(e.raw) << ", \"rrw\": " << JsonNumber(e.rrw) << "}";
        first = false;
    }
    out << "]";
}

}  // namespace

namespace {

void WriteTextRare(std::ostream& out, const RareEventSummary& rare)
{
    const MeanTimeEstimate& m = rare.mttf;
    // Uses the estimator's own name, so the MTTF line shows which rare-event estimator produced
    // it.
    out << "\nMTTF (" << EstimatorName(m.estimator) << ") " << Human(m.mean) << ", 95 % " << Human(m.ci95.low)
        << " to " << Human(m.ci95.high) << "\n";
    out << "\n           time             U(t)        95 % low       95 % high  rel. error  estimator\n";
    // One row per entry in rare.chosen, each naming the estimator that was picked for that time.
    for (const UnreliabilityEstimate& e : rare.chosen) {
        char line[160];
        std::snprintf(line, sizeof line, "%15.6g %16.6e %15.6e %15.6e %11.3g  %s\n", e.time, e.U, e.ci95.low,
                      e.ci95.high, e.relative_error, EstimatorName(e.estimator).c_str());
        out << line;
    }
}

void WriteJsonRare(std::ostream& out, const RareEventSummary& rare)
{
    out << ", \"unreliability\": [";
    for (size_t i = 0; i < rare.chosen.size(); ++i) {
        const UnreliabilityEstimate& e = rare.chosen[i];
        // This top-level unreliability array differs from the one inside "exact", which holds only
        // [time, U] pairs.
        out << (i ? ", {" : "{") << "\"time\": " << JsonNumber(e.time) << ", \"U\": " << JsonNumber(e.U)
            << ", \"U_ci95\": [" << JsonNumber(e.ci95.low) << ", " << JsonNumber(e.ci95.high)
            << "], \"relative_error\": " << JsonNumber(e.relative_error) << ", \"estimator\": "
            << JsonString(EstimatorName(e.estimator)) << "}";
    }
    const MeanTimeEstimate& m = rare.mttf;
    out << "], \"MTTF_estimate\": {\"MTTF\": " << JsonNumber(m.mean) << ", \"ci95\": [" << JsonNumber(m.ci95.low)
        << ", " << JsonNumber(m.ci95.high) << "], \"estimator\": " << JsonString(EstimatorName(m.estimator)) << "}";
}

// The terminals by id, or "all N nodes" where they are every node.
std::string TerminalList(const std::vector<std::string>& terminals, int64_t node_count)
{
    // A terminal count equal to the node count means every node. For example 5 terminals in a
    // 5-node network print "all 5 nodes". A node_count of -1 (unknown) never matches, so the list
    // is printed instead.
    if (static_cast<int64_t>(terminals.size()) == node_count) return "all " + std::to_string(node_count) + " nodes";
    std::string list;
    for (const std::string& id : terminals) list += (list.empty() ? "" : ", ") + PrintableText(id);
    return list;
}

// "1 link", "2 links".
std::string Counted(int64_t count, const char* noun)
{
    // Adds the plural s for every count but 1, so 0 gives "0 links".
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

void WriteGeneralText(std::ostream& out, const GeneralReport& r)
{
    // summary is dereferenced without a check, so every report must carry one.
    const TrialSummary& s = *r.summary;
    out << "Network        " << PrintableText(r.network) << "\n";
    // A negative node_count means the counts are unknown, and the line is left out.
    if (r.node_count >= 0) out << "Elements       " << r.node_count << " nodes, " << r.link_count << " links\n";
    if (r.reduction) {
        const ReductionCounts& c = *r.reduction;
        out << "Reduced to     " << Counted(c.nodes_after, "node") << ", " << Counted(c.links_after, "link") << " ("
            << Counted(c.dropped_nodes, "node") << " and " << Counted(c.dropped_links, "link")
            << " off every path dropped, " << Counted(c.series_nodes, "node") << " taken into links in series, "
            << Counted(c.parallel_links, "link") << " into links in parallel)\n";
    }
    if (r.terminals.empty())
        out << "Start node     " << PrintableText(DisplayName(r.start, r.start_label)) << "\n"
            << "End node       " << PrintableText(DisplayName(r.end, r.end_label)) << "\n";
    else
        out << "Terminals      " << TerminalList(r.terminals, r.node_count) << "\n";
    out << "Trials         " << s.trials;
    // Fewer trials done than asked means an early stop. If all the asked trials ran, the partial
    // flag can still mark a run that was stopped after them.
    if (s.trials < r.asked)
        out << " of " << r.asked << " (stopped early: the results are partial)";
    else if (r.partial)
        out << " (the run was stopped after them: the results are partial)";
    out << "\n"
        << "Seed           " << r.seed << "\n"
        << "Tc             " << Human(s.Tc) << "\n";
    // The Tc interval line appears only when the summary has an interval.
    if (s.has_interval) out << "Tc 95 %        " << Human(s.Tc_ci95.low) << " to " << Human(s.Tc_ci95.high) << "\n";
    out << "Tmin           " << Human(s.Tmin) << "\n"
        << "Tmax           " << Human(s.Tmax) << "\n";
    for (const std::string& rule : r.rate_rules) out << "Rates          " << PrintableText(rule) << "\n";
    for (const std::string& note : r.notes) out << "Note           " << PrintableText(note) << "\n";
    if (!r.exact_note.empty()) out << "Exact          not given: " << PrintableText(r.exact_note) << "\n";
    if (!r.availability_note.empty())
        out << "Availability   not given: " << PrintableText(r.availability_note) << "\n";
    if (!r.repair_note.empty()) out << "Repair trials  not run: " << PrintableText(r.repair_note) << "\n";
    // The R(t) table appears only when times were asked for, and the rare-event table follows it.
    if (!s.at_times.empty()) {
        out << "\n           time          R(t)        95 % low       95 % high\n";
        for (const SurvivalPoint& p : s.at_times) {
            char line[96];
            std::snprintf(line, sizeof line, "%15.6g %13.6f %15.6f %15.6f\n", p.x, p.survival, p.ci95.low, p.ci95.high);
            out << line;
        }
    }
    if (r.rare) WriteTextRare(out, *r.rare);
    // The survival table of the trials is always written, even when it has no rows.
    out << "\n           time     trials S        95 % low       95 % high\n";
    for (const SurvivalPoint& p : s.survival) {
        char line[96];
        std::snprintf(line, sizeof line, "%15.6g %13.6f %15.6f %15.6f\n", p.x, p.survival, p.ci95.low, p.ci95.high);
        out << line;
    }
    if (r.exact) WriteTextExact(out, *r.exact);
    // elements_of is dereferenced whenever availability is present, so both must be set together.
    if (r.availability) WriteAvailabilityText(out, *r.availability, *r.elements_of, r.availability_elements);
    if (r.repair) WriteRepairText(out, *r.repair);
}

void WriteGeneralJson(std::ostream& out, const GeneralReport& r)
{
    const TrialSummary& s = *r.summary;
    out << "{\"parameters\": {\"network\": " << JsonString(r.network);
    if (r.terminals.empty()) {
        out << ", \"start\": " << JsonString(r.start) << ", \"end\": " << JsonString(r.end);
        if (!r.start_label.empty()) out << ", \"start_label\": " << JsonString(r.start_label);
        if (!r.end_label.empty()) out << ", \"end_label\": " << JsonString(r.end_label);
    } else {
        out << ", \"terminals\": [";
        for (size_t i = 0; i < r.terminals.size(); ++i) out << (i ? ", " : "") << JsonString(r.terminals[i]);
        out << "]";
    }
    // "trials" holds the number asked for; the number actually run goes in "trials_done".
    out << ", \"trials\": " << r.asked << ", \"seed\": " << r.seed
        << ", \"times\": [";
    for (size_t i = 0; i < r.times.size(); ++i) out << (i ? ", " : "") << JsonNumber(r.times[i]);
    out << "]}";
    // Like the text header, the counts are left out when node_count is negative.
    if (r.node_count >= 0) out << ", \"node_count\": " << r.node_count << ", \"link_count\": " << r.link_count;
    if (r.reduction) {
        const ReductionCounts& c = *r.reduction;
        out << ", \"reduction\": {\"nodes_before\": " << c.nodes_before << ", \"links_before\": " << c.links_before
            << ", \"nodes_after\": " << c.nodes_after << ", \"links_after\": " << c.links_after
            << ", \"dropped_nodes\": " << c.dropped_nodes << ", \"dropped_links\": " << c.dropped_links
            << ", \"series_nodes\": " << c.series_nodes << ", \"parallel_links\": " << c.parallel_links << "}";
    }
    out << ", \"trials_done\": " << s.trials << ", \"partial\": " << (r.partial ? "true" : "false");
    out << ", \"statistics\": {\"Tc\": " << JsonNumber(s.Tc) << ", \"Tmin\": " << JsonNumber(s.Tmin)
        << ", \"Tmax\": " << JsonNumber(s.Tmax) << "}, \"Tc_ci95\": ";
    // With no interval the key is still written, with the value null, so readers always find it.
    if (s.has_interval)
        out << "[" << JsonNumber(s.Tc_ci95.low) << ", " << JsonNumber(s.Tc_ci95.high) << "]";
    else
        out << "null";
    // survival and survival_ci95 are parallel arrays over the same times: the first holds [x, S]
    // and the second holds [x, low, high].
    out << ", \"survival\": [";
    for (size_t i = 0; i < s.survival.size(); ++i)
        out << (i ? ", [" : "[") << JsonNumber(s.survival[i].x) << ", " << JsonNumber(s.survival[i].survival) << "]";
    out << "], \"survival_ci95\": [";
    for (size_t i = 0; i < s.survival.size(); ++i)
        out << (i ? ", [" : "[") << JsonNumber(s.survival[i].x) << ", " << JsonNumber(s.survival[i].ci95.low) << ", "
            << JsonNumber(s.survival[i].ci95.high) << "]";
    out << "], \"reliability\": [";
    for (size_t i = 0; i < s.at_times.size(); ++i) {
        const SurvivalPoint& p = s.at_times[i];
        out << (i ? ", {" : "{") << "\"t\": " << JsonNumber(p.x) << ", \"R\": " << JsonNumber(p.survival)
            << ", \"ci95\": [" << JsonNumber(p.ci95.low) << ", " << JsonNumber(p.ci95.high) << "]}";
    }
    out << "]";
    if (r.rare) WriteJsonRare(out, *r.rare);
    out << ", \"rate_rules\": [";
    for (size_t i = 0; i < r.rate_rules.size(); ++i) out << (i ? ", " : "") << JsonString(r.rate_rules[i]);
    out << "], \"notes\": [";
    for (size_t i = 0; i < r.notes.size(); ++i) out << (i ? ", " : "") << JsonString(r.notes[i]);
    out << "]";
    if (r.exact) WriteJsonExact(out, *r.exact);
    if (!r.exact_note.empty()) out << ", \"exact_note\": " << JsonString(r.exact_note);
    // As in the text form, a present availability section requires elements_of.
    if (r.availability) WriteAvailabilityJson(out, *r.availability, *r.elements_of, r.availability_elements);
    if (!r.availability_note.empty()) out << ", \"availability_note\": " << JsonString(r.availability_note);
    if (r.repair) WriteRepairJson(out, *r.repair);
    // The repair note is written under the key availability_trials_note, not a key named after the
    // field.
    if (!r.repair_note.empty()) out << ", \"availability_trials_note\": " << JsonString(r.repair_note);
    // Closes the outer object that the parameters line opened; the newline ends the single JSON
    // line.
    out << "}\n";
}

}  // namespace velmira
