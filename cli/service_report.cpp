/*
 * Formats a ServiceReport as text or as a JSON object; the report's summary must be set, and exact
 * may be null. The text form gives header lines, then a table of expected consumers joined per
 * time and one row per consumer and time. The JSON form gives the parameters, counts and partial
 * flag, then a "service" object, then rate rules and notes. Exact columns and keys appear only
 * with exact values: a consumer with an empty reliability vector was refused and gets "-" or its
 * refusal instead.
 */
#include "cli/service_report.h"

#include <cstdio>

#include "cli/report_text.h"
#include "graph/general_network.h"

namespace velmira {

namespace {

// The consumers by id, or how many where they are every node but the source.
std::string ConsumerList(const ServiceReport& r)
{
    // With 10 nodes, 9 consumers gives "all 9 other nodes"; with 2 apart and 7 consumers, "all 7
    // other nodes joined to the source (2 lie apart from it)"; otherwise the escaped ids joined by
    // ", ".
    const int64_t count = static_cast<int64_t>(r.consumers.size());
    if (count == r.node_count - 1) return "all " + std::to_string(count) + " other nodes";
    if (r.apart > 0 && count == r.node_count - 1 - r.apart)
        return "all " + std::to_string(count) + " other nodes joined to the source (" + std::to_string(r.apart) +
               (r.apart == 1 ? " lies" : " lie") + " apart from it)";
    std::string list;
    for (const std::string& id : r.consumers) list += (list.empty() ? "" : ", ") + PrintableText(id);
    return list;
}

// Why consumers have no exact values: how many, and the first one's refusal.
std::string ExactNote(const ServiceExact& exact, const std::vector<std::string>& consumers)
{
    // Returns "" when none was refused; the id is not escaped here, so the callers escape the
    // whole line.
    for (size_t c = 0; c < exact.refusals.size(); ++c)
        if (!exact.refusals[c].empty())
            return std::to_string(exact.Refused()) + " of " + std::to_string(consumers.size()) +
                   " consumers have the trials' values alone; the first, '" + consumers[c] + "': " + exact.refusals[c];
    return "";
}

void WriteJsonNumbers(std::ostream& out, const std::vector<double>& values)
{
    out << "[";
    for (size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << JsonNumber(values[i]);
    out << "]";
}

// The exact column appears only when exact values for the expected count exist.
void WriteTextExpected(std::ostream& out, const ServiceReport& r)
{
    const ServiceSummary& s = *r.summary;
    const bool exact = r.exact && !r.exact->expected_joined.empty();
    out << "\n           time          E[N(t)]        95 % low       95 % high" << (exact ? "      exact E[N(t)]" : "")
        << "\n";
    for (size_t i = 0; i < s.times.size(); ++i) {
        char line[160];
        // Without an interval, low and high both show the estimate itself.
        const Interval ci = s.has_interval ? s.expected_ci95[i] : Interval{s.expected_joined[i], s.expected_joined[i]};
        // snprintf keeps the line within the buffer, cutting it if the numbers are wider.
        std::snprintf(line, sizeof line, "%15.6g %16.6f %15.6f %15.6f", s.times[i], s.expected_joined[i], ci.low,
                      ci.high);
        out << line;
        if (exact) {
            std::snprintf(line, sizeof line, " %18.9f", r.exact->expected_joined[i]);
            out << line;
        }
        out << "\n";
    }
}

void WriteTextConsumers(std::ostream& out, const ServiceReport& r)
{
    const ServiceSummary& s = *r.summary;
    out << "\nconsumer                                 time          R(t)        95 % low       95 % high"
        << (r.exact ? "      exact R(t)" : "") << "\n";
    // Consumers outer, times inner, so each consumer's rows come together.
    for (size_t c = 0; c < s.consumers.size(); ++c)
        for (size_t i = 0; i < s.times.size(); ++i) {
            const SurvivalPoint& p = s.consumers[c][i];
            char line[200];
            std::snprintf(line, sizeof line, " %15.6g %13.6f %15.6f %15.6f", p.x, p.survival, p.ci95.low,
                          p.ci95.high);
            out << NameColumn(r.consumers[c]) << line;
            // A refused consumer gets "-" right-aligned in 16 characters, the width of " %15.9f",
            // so the columns stay aligned.
            if (r.exact && !r.exact->reliability[c].empty()) {
                std::snprintf(line, sizeof line, " %15.9f", r.exact->reliability[c][i]);
                out << line;
            } else if (r.exact) {
                out << "               -";
            }
            out << "\n";
        }
}

}  // namespace

void WriteServiceText(std::ostream& out, const ServiceReport& r)
{
    const ServiceSummary& s = *r.summary;
    out << "Network        " << PrintableText(r.network) << "\n"
        << "Elements       " << r.node_count << " nodes, " << r.link_count << " links\n"
        << "Source         " << PrintableText(DisplayName(r.source, r.source_label)) << "\n"
        << "Consumers      " << ConsumerList(r) << "\n"
        << "Trials         " << s.trials;
    // Fewer trials than asked shows both counts; all trials done but partial means a later stage
    // such as the exact values was stopped.
    if (s.trials < r.asked)
        out << " of " << r.asked << " (stopped early: the results are partial)";
    else if (r.partial)
        out << " (the run was stopped after them: the results are partial)";
    out << "\n"
        << "Seed           " << r.seed << "\n";
    for (const std::string& rule : r.rate_rules) out << "Rates          " << PrintableText(rule) << "\n";
    for (const std::string& note : r.notes) out << "Note           " << PrintableText(note) << "\n";
    // The Exact line appears only when some consumer was refused.
    if (r.exact && r.exact->Refused() > 0)
        out << "Exact          " << PrintableText(ExactNote(*r.exact, r.consumers)) << "\n";
    WriteTextExpected(out, r);
    WriteTextConsumers(out, r);
}

void WriteServiceJson(std::ostream& out, const ServiceReport& r)
{
    const ServiceSummary& s = *r.summary;
    out << "{\"parameters\": {\"network\": " << JsonString(r.network) << ", \"source\": " << JsonString(r.source);
    // The label key is left out when there is none.
    if (!r.source_label.empty()) out << ", \"source_label\": " << JsonString(r.source_label);
    out << ", \"consumers\": [";
    for (size_t c = 0; c < r.consumers.size(); ++c) out << (c ? ", " : "") << JsonString(r.consumers[c]);
    out << "]";
    // consumers_apart appears only when nodes were left out.
    if (r.apart > 0) out << ", \"consumers_apart\": " << r.apart;
    out << ", \"trials\": " << r.asked << ", \"seed\": " << r.seed << ", \"times\": ";
    WriteJsonNumbers(out, s.times);
    // trials (asked, in parameters) and trials_done can differ after Ctrl+C.
    out << "}, \"node_count\": " << r.node_count << ", \"link_count\": " << r.link_count
        << ", \"trials_done\": " << s.trials << ", \"partial\": " << (r.partial ? "true" : "false");
    out << ", \"service\": {\"source\": " << JsonString(r.source) << ", \"times\": ";
    WriteJsonNumbers(out, s.times);
    out << ", \"expected_joined\": ";
    WriteJsonNumbers(out, s.expected_joined);
    out << ", \"expected_joined_ci95\": ";
    // Without an interval the key is null, not an empty list.
    if (s.has_interval) {
        out << "[";
        for (size_t i = 0; i < s.expected_ci95.size(); ++i)
            out << (i ? ", [" : "[") << JsonNumber(s.expected_ci95[i].low) << ", "
                << JsonNumber(s.expected_ci95[i].high) << "]";
        out << "]";
    } else {
        out << "null";
    }
    if (r.exact && !r.exact->expected_joined.empty()) {
        out << ", \"exact_expected_joined\": ";
        WriteJsonNumbers(out, r.exact->expected_joined);
    }
    out << ", \"consumers\": [";
    for (size_t c = 0; c < s.consumers.size(); ++c) {
        out << (c ? ", {" : "{") << "\"id\": " << JsonString(r.consumers[c]) << ", \"joined\": [";
        for (size_t i = 0; i < s.times.size(); ++i) out << (i ? ", " : "") << JsonNumber(s.consumers[c][i].survival);
        out << "], \"joined_ci95\": [";
        for (size_t i = 0; i < s.times.size(); ++i)
            out << (i ? ", [" : "[") << JsonNumber(s.consumers[c][i].ci95.low) << ", "
                << JsonNumber(s.consumers[c][i].ci95.high) << "]";
        out << "]";
        // Each consumer carries either its exact R(t) or, refused, the text of its refusal.
        if (r.exact && !r.exact->reliability[c].empty()) {
            out << ", \"exact\": ";
            WriteJsonNumbers(out, r.exact->reliability[c]);
        } else if (r.exact) {
            out << ", \"exact_note\": " << JsonString(r.exact->refusals[c]);
        }
        out << "}";
    }
    out << "]}, \"rate_rules\": [";
    for (size_t i = 0; i < r.rate_rules.size(); ++i) out << (i ? ", " : "") << JsonString(r.rate_rules[i]);
    out << "], \"notes\": [";
    for (size_t i = 0; i < r.notes.size(); ++i) out << (i ? ", " : "") << JsonString(r.notes[i]);
    out << "]";
    // The top-level exact_note sums up the refusals as in the text report.
    if (r.exact && r.exact->Refused() > 0)
        out << ", \"exact_note\": " << JsonString(ExactNote(*r.exact, r.consumers));
    out << "}\n";
}

}  // namespace velmira
