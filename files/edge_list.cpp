/*
 * Reads the edge list format line by line into a NetworkTable. Read drops a leading byte order
 * mark, takes each line with TakeLine, and Split cuts it into fields up to any '#' comment,
 * keeping a networkx dict of attributes whole. Lines whose first field is "node" go to ReadNode,
 * which gives a node not yet named its rate. Every other line with fields goes to ReadLink, which
 * parses any dict with DictLiteral and then adds the link and its attributes. Finish turns the
 * table into the network once every line has been read.
 */
#include "files/edge_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/printable_text.h"
#include "files/network_table.h"
#include "files/text_lines.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// The white space that separates fields and that DictLiteral's Skip passes over; in Split, the
// same set plus '#' ends a field.
constexpr std::string_view kSpace = " \t\r\v\f";
// The UTF-8 byte order mark that some editors write first; Read drops it so that it does not
// become part of the first node's name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// With four slots, a line of four or more fields keeps its true count and is refused on that count
// alone; fields past the fourth are counted but not stored.
constexpr size_t kMostFields = 4;  // one more than a line may have, enough to refuse it

// The split of one line. Only the first kMostFields fields are stored, and unused slots stay
// empty, so callers check count before trusting at[i].
struct Fields {
    std::string_view at[kMostFields];
    size_t count = 0;      // all the line has, also beyond kMostFields
    std::string_view dict;  // from the "{" of attributes after FROM and TO to the line's end, or empty
};

// The fields of a line up to its comment. After two fields a "{" starts the
// attributes networkx writes, which may hold "#" and white space of their own.
Fields Split(std::string_view line)
{
    Fields fields;
    size_t start = line.find_first_not_of(kSpace);
    while (start != std::string_view::npos && line[start] != '#') {
        // Only the third field, and only off a node line, can start a dict. Example: "a b {'rate':
        // 2e-4}" gives at = {"a", "b"}, count 2 and dict "{'rate': 2e-4}", while in "node n {x"
        // the "{x" is an ordinary third field.
        if (fields.count == 2 && line[start] == '{' && fields.at[0] != "node") {
            fields.dict = line.substr(start);
            break;
        }
        // A field ends at white space or '#', so "a#b" is the field "a" followed by a comment.
        // find_first_of returns npos, which is above the size, so min lets the last field run to
        // the line's end.
        const size_t end = std::min(line.find_first_of(" \t\r\v\f#", start), line.size());
        if (fields.count < kMostFields) fields.at[fields.count] = line.substr(start, end - start);
        ++fields.count;
        // On a '#', start stays on it and the loop condition ends the line; otherwise the next
        // field begins after the run of white space, or start becomes npos at the line's end.
        start = end < line.size() && line[end] == '#' ? end : line.find_first_not_of(kSpace, end);
    }
    return fields;
}

// Encodes one code point as one to four UTF-8 bytes. Quoted passes only codes up to 0x10FFFF
// outside the surrogates. Example: 0xE9 is below 0x800, so it becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The entries of a Python dict literal as repr writes one: {'rate': 3e-06,
// 'name': "O'Hare", 'up': True, 'length': None}. Keys are texts in either
// quote; values are numbers (also inf and nan), texts, True, False or None,
// which is no value (""). Anything else gives the reason in error.
class DictLiteral {
public:
    // text_ starts at the '{' that Split found and runs to the line's end, so a trailing comment
    // is part of it.
    explicit DictLiteral(std::string_view text) : text_(text) {}

    // Appends each key and value in the order written, so a key given twice yields two entries. At
    // the first thing outside the grammar, it returns false with the reason in error. Example:
    // "{'rate': 3e-06, 'up': True,}" gives ("rate", "3e-06") and ("up", "True"). A trailing comma
    // is allowed, and so is "{}".
    bool Read(std::vector<std::pair<std::string, std::string>>& entries, std::string& error)
    {
        at_ = 1;  // past the "{"
        Skip();
        while (!Done() && text_[at_] != '}') {
            std::string key;
            if (text_[at_] != '\'' && text_[at_] != '"') return Wrong("a key is a text in quotes", error);
            if (!Quoted(key, error)) return false;
            Skip();
            if (Done() || text_[at_] != ':') return Wrong("the key '" + ShortText(key) + "' has no ':' after it", error);
            ++at_;
            Skip();
            std::string value;
            if (!Value(key, value, error)) return false;
            entries.emplace_back(std::move(key), std::move(value));
            Skip();
            if (!Done() && text_[at_] == ',') {
                ++at_;
                Skip();
            } else if (!Done() && text_[at_] != '}') {
                return Wrong("the entries are separated by ','", error);
            }
        }
        // Running out of text before a '}' also catches a dict whose last entry was well formed
        // but never closed.
        if (Done()) return Wrong("the '{' has no closing '}'", error);
        ++at_;
        Skip();
        // After the closing '}', only white space and a '#' comment may follow.
        if (!Done() && text_[at_] != '#') return Wrong("the line goes on after the closing '}'", error);
        return true;
    }

private:
    bool Done() const { return at_ >= text_.size(); }
    void Skip()
    {
        while (!Done() && kSpace.find(text_[at_]) != std::string_view::npos) ++at_;
    }

    // Sets error to the reason plus the 1-based position of at_ in the dict text, then returns
    // false, so each caller can return Wrong(...) directly. Example: a fault at index 9 is
    // reported at character 10.
    bool Wrong(const std::string& what, std::string& error) const
    {
        error = what + " (at character " + std::to_string(at_ + 1) + " of '" + ShortText(text_) + "')";
        return false;
    }

    // Reads exactly the given number of hex digits, in either letter case, into code. If the text
    // ends first or a character is not a hex digit, it returns false with at_ left on that
    // character.
    bool Hex(size_t digits, uint32_t& code)
    {
        code = 0;
        for (size_t i = 0; i < digits; ++i, ++at_) {
            if (Done()) return false;
            const char c = text_[at_];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            code = code * 16 + uint32_t(digit);
        }
        return true;
    }

    // A text in ' or ", with the escapes repr writes.
    bool Quoted(std::string& out, std::string& error)
    {
        // The opening quote is kept so that only the same quote closes the text; "O'Hare" in
        // double quotes keeps its apostrophe.
        const char quote = text_[at_++];
        while (!Done() && text_[at_] != quote) {
            if (text_[at_] != '\\') {
                out += text_[at_++];
                continue;
            }
            ++at_;
            // A backslash as the last character falls through to the missing-quote error below.
            if (Done()) break;
            const char c = text_[at_++];
            uint32_t code = 0;
            switch (c) {
            case '\\': case '\'': case '"': out += c; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x':
            case 'u':
            case 'U':
                if (!Hex(c == 'x' ? 2 : c == 'u' ? 4 : 8, code) || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
                    return Wrong("the escape '\\" + ShortText(std::string(1, c)) + "' is not followed by a character's hex code",
                                 error);
                AppendUtf8(out, code);
                break;
            default: return Wrong("the escape '\\" + ShortText(std::string(1, c)) + "' is not one Python writes", error);
            }
        }
        if (Done()) return Wrong("a text opened with " + std::string(1, quote) + " has no closing quote", error);
        ++at_;
        return true;
    }

    // A value is either a quoted text or a bare word running to the next ',', '}' or white space.
    // None leaves out empty. True, False, nan, inf, -inf and any word ParseDouble accepts with a
    // '.' point are kept exactly as written.
    bool Value(const std::string& key, std::string& out, std::string& error)
    {
        if (Done()) return Wrong("the key '" + ShortText(key) + "' has no value", error);
        if (text_[at_] == '\'' || text_[at_] == '"') return Quoted(out, error);
        const size_t start = at_;
        while (!Done() && text_[at_] != ',' && text_[at_] != '}' && kSpace.find(text_[at_]) == std::string_view::npos)
            ++at_;
        const std::string word(text_.substr(start, at_ - start));
        if (word == "None") return true;
        if (word == "True" || word == "False" || word == "nan" || word == "inf" || word == "-inf" ||
            ParseDouble(word, ".")) {
            out = word;
            return true;
        }
        // Moves back to the word's start, so the error's character position points at the rejected
        // value rather than past it.
        at_ = start;
        return Wrong("the value of '" + ShortText(key) + "' is '" + ShortText(word) +
                         "'; allowed are numbers, texts in quotes, True, False and None",
                     error);
    }

    std::string_view text_;
    size_t at_ = 0;
};

// Holds the NetworkTable that gathers nodes and links over the whole text. Read hands the table to
// Finish by move, so one reader reads one text.
class EdgeListReader {
public:
    explicit EdgeListReader(const std::string& name) : table_(name, PlaceWords{}) {}

    GeneralNetwork Read(std::string_view bytes, const GeneralReadOptions& options)
    {
        if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
        int64_t number = 0;
        while (!bytes.empty()) {
            const Fields fields = Split(TakeLine(bytes));
            // The count grows for every line taken, blank and comment-only lines included, so each
            // error names the line by its place in the text.
            ++number;
            // A line with no fields, whether blank or only a comment, adds nothing.
            if (fields.count == 0) continue;
            if (fields.at[0] == "node")
                ReadNode(fields, number);
            else
                ReadLink(fields, number);
        }
        return std::move(table_).Finish(options);
    }

private:
    static std::string Where(int64_t line) { return "line " + std::to_string(line); }

    // A node line needs exactly three fields: the word node, the id, and the rate. The rate is
    // stored as written, as the node attribute "rate".
    void ReadNode(const Fields& fields, int64_t line)
    {
        if (fields.count != 3)
            table_.Fail(Where(line), "a node line is 'node ID RATE', and this one has " +
                                         std::to_string(fields.count) + " fields");
        const std::string id(fields.at[1]);
        // Refuses an id the table already knows, from an earlier node line or link. So each node
        // line is unique and comes before every link that names its node.
        if (table_.Find(id) >= 0)
            table_.Fail(Where(line), "the node '" + ShortText(id) + "' gets its rate after an earlier line named it; a " +
                                         "node's 'node' line comes once, before its first link");
        table_.SetNodeAttribute(table_.AddNode(id, line), "rate", std::string(fields.at[2]));
    }

    // Two fields are the ends; a third is the rate, kept as text in the link attribute "rate". A
    // dict after the ends is not counted as a field, so "a b {...}" has count 2.
    void ReadLink(const Fields& fields, int64_t line)
    {
        if (fields.count != 2 && fields.count != 3)
            table_.Fail(Where(line), "a link line is 'FROM TO [RATE]' ('#' starts a comment), and this one has " +
                                         std::to_string(fields.count) + (fields.count == 1 ? " field" : " fields"));
        std::vector<std::pair<std::string, std::string>> entries;
        if (!fields.dict.empty()) {
            std::string error;
            // The dict is parsed before any node or link for this line is added to the table.
            if (!DictLiteral(fields.dict).Read(entries, error))
                table_.Fail(Where(line), "the link's attributes after FROM and TO are not a dict such as "
                                         "{'rate': 3e-06, 'length': 577.0}: " + error);
        }
        const int32_t from = table_.NodeFor(std::string(fields.at[0]), line);
        const int32_t to = table_.NodeFor(std::string(fields.at[1]), line);
        const int64_t link = table_.AddLink(from, to, line);
        // A third field and a dict never come together, since Split takes '{' as a dict only after
        // exactly two fields.
        if (fields.count == 3) table_.SetLinkAttribute(link, "rate", std::string(fields.at[2]));
        // Entries are set in the dict's order, so a key written twice is set twice.
        for (auto& [key, value] : entries) table_.SetLinkAttribute(link, key, std::move(value));
    }

    NetworkTable table_;
};

}  // namespace

// Each call makes a new reader, so no table state carries over from one text to the next.
GeneralNetwork ParseEdgeList(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    return EdgeListReader(name).Read(bytes, options);
}

}  // namespace velmira
