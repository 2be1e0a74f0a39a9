#include "cli/report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "model/chart_series.h"
#include "model/paths.h"

namespace velmira {

namespace {

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string JsonNumber(double value) { return std::isfinite(value) ? Format("%.17g", value) : "null"; }

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Human(double value) { return Format("%.15g", value); }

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

}  // namespace

void WriteTextReport(std::ostream& out, const RunReport& r)
{
    const ModelState& s = r.state;
    out << "Start node     " << s.jstart << "\n"
        << "End node       " << s.jend << "\n"
        << "Trials         " << s.ntests << "\n"
        << "Bars           " << s.nbars << "\n"
        << "Repair         " << (s.recovery ? "on, rate " + Human(s.repair_speed) : std::string("off")) << "\n"
        << "Seed           " << r.seed << "\n"
        << "Paths          " << r.summary.path_count << "\n"
        << "Elements       " << r.summary.element_count << " (" << r.summary.element_count - r.summary.link_count << " nodes, "
        << r.summary.link_count << " links)\n"
        << "Tc             " << Human(s.Tc) << "\n"
        << "Tmin           " << Human(s.Tmin) << "\n"
        << "Tmax           " << Human(s.Tmax) << "\n";
    if (s.recovery) {
        out << "Trep           " << Human(s.Trep) << "\n"
            << "Kr             " << Human(s.Kr) << "\n";
    }
    out << "\n     bar centre        height   label\n";
    for (const auto& bar : r.chart.Points(Series::Bars)) {
        char line[96];
        std::snprintf(line, sizeof line, "%15.6g %13.6f %7s\n", bar.x, bar.y, bar.label.c_str());
        out << line;
    }
}

void WriteJsonReport(std::ostream& out, const RunReport& r, bool with_paths)
{
    const ModelState& s = r.state;
    out << "{\"parameters\": {\"start\": " << s.jstart << ", \"end\": " << s.jend << ", \"trials\": " << s.ntests
        << ", \"bars\": " << s.nbars << ", \"repair\": " << (s.recovery ? "true" : "false")
        << ", \"repair_rate\": " << JsonNumber(s.repair_speed) << ", \"seed\": " << r.seed << "}";
    out << ", \"path_count\": " << r.summary.path_count << ", \"element_count\": " << r.summary.element_count
        << ", \"link_count\": " << r.summary.link_count;
    out << ", \"statistics\": {\"Tc\": " << JsonNumber(s.Tc) << ", \"Tmin\": " << JsonNumber(s.Tmin)
        << ", \"Tmax\": " << JsonNumber(s.Tmax) << ", \"Trep\": " << JsonNumber(s.Trep)
        << ", \"Kr\": " << JsonNumber(s.Kr) << "}";
    out << ", \"line\": [";
    bool first = true;
    for (const auto& p : r.chart.Points(Series::Line)) {
        out << (first ? "[" : ", [") << JsonNumber(p.x) << ", " << JsonNumber(p.y) << "]";
        first = false;
    }
    out << "], \"bars\": [";
    first = true;
    for (const auto& b : r.chart.Points(Series::Bars)) {
        out << (first ? "{" : ", {") << "\"x\": " << JsonNumber(b.x) << ", \"y\": " << JsonNumber(b.y)
            << ", \"label\": " << JsonString(b.label) << "}";
        first = false;
    }
    out << "]";
    if (with_paths) {
        out << ", \"paths\": ";
        WritePaths(out, s.path_backup);
    }
    out << "}\n";
}

}  // namespace velmira
