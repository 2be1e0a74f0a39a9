/*
 * Formats the repaired network's availability and the trials-with-repair summary for velmira-cli,
 * each as an aligned text block or as a JSON fragment that begins with ", " so it can be appended
 * inside the run's object. Element rows in both forms come from ByImportance, so text and JSON
 * list the elements in the same order. Each element's failure and repair rates are looked up in
 * the network by the element's kind and index. The repair writers give an interval only when
 * has_intervals is set, except the point availability's, which is always given.
 */
#include "cli/availability_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/report_text.h"
#include "document/network_exact.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// The elements by falling availability importance, the order a reader scans them in.
std::vector<size_t> ByImportance(const NetworkAvailability& a)
{
    // Sorts indices rather than the elements, so each row still reads a.elements[i]. stable_sort
    // keeps ties in index order: importances 0.2, 0.5, 0.2 give 1, 0, 2, the same on every run.
    std::vector<size_t> order(a.elements.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&a](size_t x, size_t y) { return a.elements[x].importance > a.elements[y].importance; });
    return order;
}

double RepairRate(const GeneralNetwork& network, const GeneralElement& e)
{
    // e.index counts into nodes or into links according to kind, and is taken to be in range for
    // that vector.
    return e.kind == ElementKind::Node ? network.nodes[size_t(e.index)].repair_rate
                                       : network.links[size_t(e.index)].repair_rate;
}

void WriteTextElements(std::ostream& out, const NetworkAvailability& a, const GeneralNetwork& network)
{
    char line[200];
    // The header's field widths match the rows below, so the columns line up.
    std::snprintf(line, sizeof line, "%-30s %12s %12s %12s %12s %12s\n", "element", "rate", "repair rate",
                  "U_i", "importance", "failures %");
    out << "\n" << line;
    for (size_t i : ByImportance(a)) {
        const ElementAvailability& e = a.elements[i];
        // frequency_share is a fraction printed as a percent: 0.25 shows as 25.
        std::snprintf(line, sizeof line, " %12.6g %12.6g %12.6e %12.6g %12.4g\n", ElementRate(network, e.element),
                      RepairRate(network, e.element), e.unavailability, e.importance, 100.0 * e.frequency_share);
        // The name column comes from NameColumn and the numbers follow it, each in the same
        // 12-wide field as its heading.
        out << NameColumn(ElementName(network, e.element)) << line;
    }
}

}  // namespace

void WriteAvailabilityText(std::ostream& out, const NetworkAvailability& a, const GeneralNetwork& network,
                           bool with_elements)
{
    // down_for_good adds its reason on the same line, after the availability.
    out << "\nAvailability   " << Human(a.availability) << (a.down_for_good ? " (down for good: every path holds "
                                                                               "an element never repaired)" : "")
        << "\n";
    char line[120];
    // Unavailability is printed with %.6e, not Human, so a value such as 1.2e-9 keeps six digits
    // after the point.
    std::snprintf(line, sizeof line, "%.6e", a.unavailability);
    out << "Unavailability " << line << "\n"
        << "Failures       " << Human(a.frequency) << " per unit of time\n"
        << "Mean up time   " << Human(a.mean_up_time) << "\n"
        << "Mean down time " << Human(a.mean_down_time) << "\n"
        << "Downtime       " << Human(a.downtime_per_year) << " hours a year (times in hours)\n";
    // The time table, header included, is left out when the run asked for no times.
    if (!a.at_times.empty()) {
        out << "\n           time            A(t)            U(t)        failures\n";
        for (const AvailabilityAtTime& p : a.at_times) {
            std::snprintf(line, sizeof line, "%15.6g %15.9f %15.6e %15.6e\n", p.time, p.availability,
                          p.unavailability, p.frequency);
            out << line;
        }
    }
    if (with_elements) WriteTextElements(out, a, network);
}

void WriteAvailabilityJson(std::ostream& out, const NetworkAvailability& a, const GeneralNetwork& network,
                           bool with_elements)
{
    // Each key is written even when its value is a failed result; JsonNumber decides how such a
    // number appears.
    out << ", \"availability\": {\"A\": " << JsonNumber(a.availability) << ", \"U\": " << JsonNumber(a.unavailability)
        << ", \"failure_frequency\": " << JsonNumber(a.frequency) << ", \"MUT\": " << JsonNumber(a.mean_up_time)
        << ", \"MDT\": " << JsonNumber(a.mean_down_time)
        << ", \"downtime_per_year\": " << JsonNumber(a.downtime_per_year)
        << ", \"down_for_good\": " << (a.down_for_good ? "true" : "false") << ", \"curve\": [";
    // Each of the three curves walks at_times, writing [t, value] pairs, with ", " before every
    // pair but the first; no times give "[]".
    for (size_t i = 0; i < a.at_times.size(); ++i)
        out << (i ? ", [" : "[") << JsonNumber(a.at_times[i].time) << ", " << JsonNumber(a.at_times[i].availability)
            << "]";
    out << "], \"unavailability_curve\": [";
    for (size_t i = 0; i < a.at_times.size(); ++i)
        out << (i ? ", [" : "[") << JsonNumber(a.at_times[i].time) << ", "
            << JsonNumber(a.at_times[i].unavailability) << "]";
    out << "], \"failure_frequency_curve\": [";
    for (size_t i = 0; i < a.at_times.size(); ++i)
        out << (i ? ", [" : "[") << JsonNumber(a.at_times[i].time) << ", " << JsonNumber(a.at_times[i].frequency)
            << "]";
    out << "]";
    // Without elements the "importance" key is absent, not an empty array.
    if (with_elements) {
        out << ", \"importance\": [";
        bool first = true;
        for (size_t i : ByImportance(a)) {
            const ElementAvailability& e = a.elements[i];
            out << (first ? "{" : ", {") << "\"element\": " << JsonString(ElementName(network, e.element))
                << ", \"kind\": " << (e.element.kind == ElementKind::Node ? "\"node\"" : "\"link\"")
                << ", \"index\": " << e.element.index << ", \"rate\": " << JsonNumber(ElementRate(network, e.element))
                << ", \"repair_rate\": " << JsonNumber(RepairRate(network, e.element))
                << ", \"A\": " << JsonNumber(e.availability) << ", \"U\": " << JsonNumber(e.unavailability)
                << ", \"importance\": " << JsonNumber(e.importance)
                << ", \"failure_share\": " << JsonNumber(e.frequency_share) << "}";
            first = false;
        }
        out << "]";
    }
    out << "}";
}

namespace {

std::string HumanInterval(const Interval& i) { return Human(i.low) + " to " + Human(i.high); }

void WriteJsonInterval(std::ostream& out, const char* key, const Interval& i, bool given)
{
    // The key is always written, as [low, high] or as null, so a reader finds the same keys
    // whether or not intervals were computed.
    out << ", \"" << key << "\": ";
    if (given)
        out << "[" << JsonNumber(i.low) << ", " << JsonNumber(i.high) << "]";
    else
        out << "null";
}

}  // namespace

void WriteRepairText(std::ostream& out, const RepairSummary& r)
{
    out << "\nTrials with repair, " << r.trials << " to t = " << Human(r.horizon) << ":\n"
        << "First failure  " << Human(r.mean_first_failure);
    // The first-failure and interval-availability intervals depend on has_intervals; A(t)'s
    // interval below is printed unconditionally.
    if (r.has_intervals) out << ", 95 % " << HumanInterval(r.first_failure_ci95);
    out << "\nUp over [0, t] " << Human(r.interval_availability);
    if (r.has_intervals) out << ", 95 % " << HumanInterval(r.interval_availability_ci95);
    out << "\nA(t)           " << Human(r.point_availability) << ", 95 % " << HumanInterval(r.point_availability_ci95)
        << "\n";
}

void WriteRepairJson(std::ostream& out, const RepairSummary& r)
{
    out << ", \"availability_trials\": {\"trials\": " << r.trials << ", \"horizon\": " << JsonNumber(r.horizon)
        << ", \"MTTFF\": " << JsonNumber(r.mean_first_failure);
    WriteJsonInterval(out, "MTTFF_ci95", r.first_failure_ci95, r.has_intervals);
    out << ", \"interval_availability\": " << JsonNumber(r.interval_availability);
    WriteJsonInterval(out, "interval_availability_ci95", r.interval_availability_ci95, r.has_intervals);
    out << ", \"A\": " << JsonNumber(r.point_availability);
    // Passes true, so A_ci95 is always an array, unlike the two intervals before it.
    WriteJsonInterval(out, "A_ci95", r.point_availability_ci95, true);
    out << "}";
}

}  // namespace velmira
