/*
 * Reads a CSV edge list into a general network through NetworkTable. Read strips a UTF-8 byte
 * order mark and picks the separator from the first non-blank row. It then reads rows one at a
 * time: a first row naming both a source and a target column becomes the header, and every other
 * non-blank row becomes one link. A row's other columns become link attributes; without a header,
 * a row is FROM, TO and an optional rate. NextRow and Quoted move a shared cursor and line counter
 * through the bytes, so every message names the line where its row starts.
 */
#include "files/csv_edge_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "core/printable_text.h"
#include "files/network_table.h"
#include "files/text_lines.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lowercases byte by byte through unsigned char, so bytes above 127 are valid input to tolower;
// header names and direction values compare without case this way.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsOneOf(std::string_view field, std::initializer_list<const char*> names)
{
    const std::string lower = Lower(field);
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return lower == name; });
}

// The names accepted for a link's ends, compared after lowercasing, so "Source" and "FROM" both
// match.
bool IsSourceName(std::string_view field) { return IsOneOf(field, {"source", "from", "u", "src", "node1"}); }
bool IsTargetName(std::string_view field) { return IsOneOf(field, {"target", "to", "v", "dst", "node2"}); }

std::string FieldCountText(size_t count) { return std::to_string(count) + (count == 1 ? " field" : " fields"); }

const char* SeparatorName(char separator)
{
    return separator == ',' ? "commas" : separator == ';' ? "semicolons" : "tabs";
}

// How the first row that is not blank separates its fields: of comma,
// semicolon and tab the one it holds most often outside quotes (a comma on a
// tie), or '\0' when it holds none of them; then how many fields it has
// between spaces, and its line.
struct FirstRow {
    char separator = '\0';
    size_t spaced_fields = 0;
    int64_t line = 1;
};

FirstRow FindSeparator(std::string_view bytes)
{
    FirstRow first;
    size_t at = 0;
    for (;;) {  // past blank lines
        size_t end = at;
        while (end < bytes.size() && !IsLineBreak(bytes[end])) ++end;
        // Stops at a line holding anything besides spaces and tabs, or at the end of the bytes;
        // skipped blank lines still advance the line number, so messages name the row's real line.
        if (end == bytes.size() || bytes.substr(at, end - at).find_first_not_of(" \t") != std::string_view::npos)
            break;
        at = end + LineBreakLength(bytes, end);
        ++first.line;
    }
    std::array<size_t, 3> counts{};  // , ; tab
    bool quoted = false;
    bool in_field = false;
    // Inside quotes a line break does not end the row, so a quoted field that spans lines counts
    // as one field.
    for (; at < bytes.size() && (quoted || !IsLineBreak(bytes[at])); ++at) {
        const char c = bytes[at];
        // A doubled quote toggles twice and leaves the state as it was.
        if (c == '"') quoted = !quoted;
        if (quoted) {
            if (!in_field) ++first.spaced_fields;
            in_field = true;
            continue;
        }
        counts[0] += c == ',';
        counts[1] += c == ';';
        counts[2] += c == '\t';
        // Counts runs of non-space characters, with a quoted stretch part of its run: "a b c"
        // gives 3 fields, "a,b" gives 1.
        const bool space = c == ' ' || c == '\t';
        if (!space && !in_field) ++first.spaced_fields;
        in_field = !space;
    }
    const size_t most = *std::max_element(counts.begin(), counts.end());
    // A tie goes to the comma, then the semicolon: "a,b;c" has one of each and chooses ','.
    if (most > 0) first.separator = counts[0] == most ? ',' : counts[1] == most ? ';' : '\t';
    return first;
}

struct Row {
    std::vector<std::string> fields;
    int64_t line = 0;  // where the row starts

    bool Blank() const
    {
        return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
    }
};

class CsvReader {
public:
    explicit CsvReader(const std::string& name) : table_(name, PlaceWords{}) {}

    GeneralNetwork Read(std::string_view bytes, const GeneralReadOptions& options)
    {
        if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
        bytes_ = bytes;
        const FirstRow first_row = FindSeparator(bytes_);
        // Two or more words with none of the three separators marks a space-separated file, which
        // this reader refuses.
        if (first_row.separator == '\0' && first_row.spaced_fields >= 2)
            table_.Fail(Where(first_row.line),
                        "the row has no comma, semicolon or tab between its fields, so the file has no separator; "
                        "a file whose fields are separated by spaces is an edge list, which Velmira reads from a "
                        "file named .edges");
        // A file with a single column falls back to comma, and the row checks then report the
        // missing TO field.
        separator_ = first_row.separator == '\0' ? ',' : first_row.separator;  // one column: its rows say more
        Row row;
        bool first = true;
        while (NextRow(row)) {
            if (row.Blank()) continue;
            // Only the first non-blank row may be a header; a first row naming no source and
            // target columns is read as a link.
            if (first && Header(row)) {
                first = false;
                continue;
            }
            first = false;
            ReadLink(row);
        }
        return std::move(table_).Finish(options);
    }

private:
    static std::string Where(int64_t line) { return "line " + std::to_string(line); }

    bool Done() const { return at_ >= bytes_.size(); }

    // A tab counts as padding only when tab is not the separator, so empty tab-separated fields
    // keep their place.
    bool IsSpace(char c) const { return c == ' ' || (c == '\t' && separator_ != '\t'); }

    // The next row, its fields unquoted, or false at the end of the file.
    bool NextRow(Row& row)
    {
        if (Done()) return false;
        row.fields.clear();
        row.line = line_;
        for (;;) {
            std::string field;
            while (!Done() && IsSpace(bytes_[at_])) ++at_;
            if (!Done() && bytes_[at_] == '"') {
                Quoted(field);
            } else {
                const size_t start = at_;
                while (!Done() && bytes_[at_] != separator_ && !IsLineBreak(bytes_[at_])) ++at_;
                // Trailing padding is trimmed here, just as leading padding was skipped above.
                size_t end = at_;
                while (end > start && IsSpace(bytes_[end - 1])) --end;
                field.assign(bytes_.substr(start, end - start));
            }
            row.fields.push_back(std::move(field));
            // The last row may lack a final line break; the end of the bytes ends it.
            if (Done()) return true;
            // A length of zero means the cursor stands on a separator, and the loop reads the next
            // field of the same row.
            if (const size_t line_break = LineBreakLength(bytes_, at_)) {
                at_ += line_break;
                ++line_;
                return true;
            }
            ++at_;  // past the separator
        }
    }

    // A field in quotes, "" standing for one; the quotes may have spaces
    // around them but nothing else before the next separator.
    void Quoted(std::string& field)
    {
        const int64_t opened = line_;
        ++at_;
        for (;;) {
            const size_t quote = bytes_.find('"', at_);
            if (quote == std::string_view::npos)
                table_.Fail(Where(opened), "a field opened with '\"' has no closing '\"'");
            const std::string_view part = bytes_.substr(at_, quote - at_);
            // Line breaks inside the quotes still advance line_, so later messages point at the
            // right line.
            line_ += int64_t(CountLineBreaks(part));
            field.append(part);
            at_ = quote + 1;
            // A quote followed directly by another is an escaped quote: the input "a""b" reads as
            // a"b.
            if (Done() || bytes_[at_] != '"') break;
            field += '"';
            ++at_;
        }
        while (!Done() && IsSpace(bytes_[at_])) ++at_;
        // After the closing quote and any padding, only a separator, a line break or the end may
        // follow.
        if (!Done() && bytes_[at_] != separator_ && !IsLineBreak(bytes_[at_]))
            table_.Fail(Where(line_), "the quoted field \"" + ShortText(field) + "\" is followed by '" +
                                          ShortText(bytes_.substr(at_, 1)) + "'; after a closing quote comes the " +
                                          "separator or the end of the row (a quote inside quotes is written \"\")");
    }

    // Whether the first row names the columns; if so, takes their names.
    bool Header(const Row& row)
    {
        const auto& f = row.fields;
        const auto source = std::find_if(f.begin(), f.end(), IsSourceName);
        if (source == f.end()) return false;
        // The target search starts from the first column but skips the source's own column, so one
        // column cannot stand for both ends.
        auto target = f.begin();
        while (target != f.end() && (target == source || !IsTargetName(*target))) ++target;
        if (target == f.end()) return false;
        header_line_ = row.line;
        columns_ = f.size();
        from_ = size_t(source - f.begin());
        to_ = size_t(target - f.begin());
        names_ = f;
        std::unordered_map<std::string, size_t> seen;
        for (size_t i = 0; i < f.size(); ++i) {
            // Empty names and the two end columns are skipped; only attribute columns must have
            // unique names.
            if (f[i].empty() || i == from_ || i == to_) continue;
            const auto [it, added] = seen.emplace(f[i], i);
            if (!added)
                table_.Fail(Where(row.line), "the header names the column '" + ShortText(f[i]) + "' twice (columns " +
                                                 std::to_string(it->second + 1) + " and " + std::to_string(i + 1) +
                                                 "); each attribute needs a column of its own");
        }
        return true;
    }

    // A number written with a decimal comma, in a file where the comma is not
    // the separator, in the form the rules read.
    std::string Attribute(std::string value) const
    {
        // A value is rewritten only when it fails as a dot decimal but parses with a comma and the
        // comma is not the separator: with ';' as the separator, 0,5 becomes 0.5.
        if (separator_ != ',' && value.find(',') != std::string::npos && !ParseDouble(value, ".") &&
            ParseDouble(value, ","))
            std::replace(value.begin(), value.end(), ',', '.');
        return value;
    }

    void ReadLink(Row& row)
    {
        const std::vector<std::string>& f = row.fields;
        const std::string where = Where(row.line);
        // Without a header a row needs 2 or 3 fields; with one, it may have no more fields than
        // the header has columns.
        if (columns_ == 0) {
            if (f.size() < 2)
                table_.Fail(where, "a row needs the two ends of its link, FROM and TO, and this one has " +
                                       FieldCountText(f.size()));
            if (f.size() > 3)
                table_.Fail(where, "a row of a file without a header is FROM, TO and an optional rate, separated by " +
                                       std::string(SeparatorName(separator_)) + ", and this one has " +
                                       FieldCountText(f.size()) +
                                       "; a header row naming the columns (source, target, ...) lets rows have more");
        } else if (f.size() > columns_) {
            table_.Fail(where, "the row has " + FieldCountText(f.size()) + ", more than the " +
                                   std::to_string(columns_) + " columns the header names at line " +
                                   std::to_string(header_line_));
        } else if (f.size() <= std::max(from_, to_)) {
            // A row shorter than the header is accepted as long as it reaches both end columns;
            // its missing attributes are simply not set.
            table_.Fail(where, "the row has " + FieldCountText(f.size()) + " and so no value in the column '" +
                                   ShortText(names_[std::max(from_, to_)]) + "'; every row needs both ends of its link");
        }
        // Without a header the ends are always the first two fields.
        const size_t from = columns_ == 0 ? 0 : from_;
        const size_t to = columns_ == 0 ? 1 : to_;
        const int32_t a = table_.NodeFor(f[from], row.line);  // the ends' nodes in the file's order
        const int32_t b = table_.NodeFor(f[to], row.line);
        // Nodes are created or found before the link, so each row's ends take indices in the order
        // the file first mentions them.
        const int64_t link = table_.AddLink(a, b, row.line);
        if (columns_ == 0) {
            if (f.size() == 3) table_.SetLinkAttribute(link, "rate", Attribute(f[2]));
            return;
        }
        for (size_t i = 0; i < f.size(); ++i) {
            if (i == from || i == to || names_[i].empty()) continue;
            // The note about directions is added once per file, at the first row whose value shows
            // a direction.
            if (!directions_noted_ && HasDirection(names_[i], f[i])) {
                table_.Note("the file's links have directions; each was read as joining both ways");
                directions_noted_ = true;
            }
            table_.SetLinkAttribute(link, names_[i], Attribute(f[i]));
        }
    }

    // Gephi's Type column says "Directed"; other tools write a column "directed".
    static bool HasDirection(const std::string& column, const std::string& value)
    {
        // A "type" column signals direction only with the value "directed"; a "directed" column
        // also accepts true, 1 and yes, all without case.
        if (IsOneOf(column, {"type"})) return IsOneOf(value, {"directed"});
        if (IsOneOf(column, {"directed"})) return IsOneOf(value, {"true", "1", "yes", "directed"});
        return false;
    }

    NetworkTable table_;
    std::string_view bytes_;
    size_t at_ = 0;
    int64_t line_ = 1;
    char separator_ = ',';
    // The header's columns; none for a file without one.
    size_t columns_ = 0;
    size_t from_ = 0;
    size_t to_ = 0;
    std::vector<std::string> names_;
    int64_t header_line_ = 0;
    bool directions_noted_ = false;
};

}  // namespace

GeneralNetwork ParseCsvEdgeList(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    return CsvReader(name).Read(bytes, options);
}

}  // namespace velmira
