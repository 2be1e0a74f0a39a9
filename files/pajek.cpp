/*
 * Reads a Pajek .net text into a NetworkTable, line by line, and hands the table to Finish for the
 * network. Read cuts each line into tokens. A line that opens with '*' goes to Keyword, which
 * moves section_; any other line goes to Data, which sends it to the reader for the current
 * section. Vertex lines are only gathered in vertices_ while the *Vertices section lasts.
 * MakeVertices turns them into nodes 1 to N when the first link section opens or the file ends, so
 * links can name vertices by their index from 0. Every error goes through table_.Fail, naming the
 * line.
 */
#include "files/pajek.h"

#include <algorithm>
#include <cctype>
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// These characters separate tokens and may fill a blank line; a '\r' left at a line's end is
// skipped like a space.
constexpr std::string_view kSpace = " \t\r\v\f";
constexpr const char* kSections = "*Network, *Vertices, *Edges, *Arcs, *Edgeslist and *Arcslist";
constexpr const char* kDirected = "the file's links have directions; each was read as joining both ways";

// A *Vertices line may declare vertices the file never lists, but not more
// than this or one per byte of the file: a few bytes must not make a network
// of millions of nodes.
constexpr int64_t kMostUnlistedVertices = 100'000;

// Pajek's own shapes of a vertex, which say nothing of the network.
bool IsShape(const std::string& word)
{
    static const char* const shapes[] = {"ellipse", "box", "diamond", "triangle", "cross",
                                         "empty", "house", "man", "woman"};
    return std::any_of(std::begin(shapes), std::end(shapes), [&](const char* shape) { return word == shape; });
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One field of a line. quoted marks a field written in double quotes, which IsNumber and the shape
// check never take as a number or a shape.
struct Token {
    std::string text;
    bool quoted = false;
};

// Before lasts until *Vertices; after that it is the section of the last keyword line, and Data
// dispatches on it.
enum class Section { Before, Vertices, Edges, Arcs, EdgesList, ArcsList };

class PajekReader {
public:
    explicit PajekReader(const std::string& name) : table_(name, PlaceWords{}) {}

    GeneralNetwork Read(std::string_view bytes, const GeneralReadOptions& options)
    {
        if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
        // The limit counts the bytes after the mark: a file of 300 bytes may declare 100000
        // vertices, and one of 2 million bytes up to 2 million.
        size_limit_ = std::max<int64_t>(kMostUnlistedVertices, int64_t(bytes.size()));
        int64_t line = 0;
        while (!bytes.empty()) {
            const std::string_view text = TakeLine(bytes);
            ++line;
            const size_t start = text.find_first_not_of(kSpace);
            // Blank lines and lines whose first visible character is '%' are passed over but still
            // counted, so later places keep the file's line numbers.
            if (start == std::string_view::npos || text[start] == '%') continue;
            const std::vector<Token> tokens = Split(text.substr(start), line);
            // text[start] is the line's first visible character, so tokens is never empty, and
            // tokens[0] of a keyword line begins with '*'.
            if (text[start] == '*')
                Keyword(tokens, line);
            else
                Data(tokens, line);
        }
        // A file that ends inside *Vertices, with no link section, still gets its nodes; a file
        // without *Vertices gives a table of no nodes.
        if (section_ == Section::Vertices) MakeVertices();
        return std::move(table_).Finish(options);
    }

private:
    // What one vertex line says, kept until MakeVertices: its name, and its pairs in the file's
    // order, with x and y first where given.
    struct Vertex {
        int64_t line = 0;  // 0: not listed
        std::string label;
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    static std::string Where(int64_t line) { return "line " + std::to_string(line); }

    // White space separates the tokens; a token that opens with '"' runs to the next '"'.
    std::vector<Token> Split(std::string_view text, int64_t line) const
    {
        std::vector<Token> tokens;
        size_t at = 0;
        while ((at = text.find_first_not_of(kSpace, at)) != std::string_view::npos) {
            Token token;
            // A quote opens a quoted token only at a token's start, and the token ends at the next
            // '"', so a name holds no '"' of its own. Text right after the closing quote starts a
            // new token: "a"b gives a and b.
            if (text[at] == '"') {
                const size_t close = text.find('"', at + 1);
                if (close == std::string_view::npos)
                    table_.Fail(Where(line), "the name " + ShortText(text.substr(at)) +
                                                 " opens with '\"' and has no closing '\"'");
                token.text = text.substr(at + 1, close - at - 1);
                token.quoted = true;
                at = close + 1;
            } else {
                // find_first_of gives npos at the line's end; min turns that into the text's size.
                const size_t end = std::min(text.find_first_of(kSpace, at), text.size());
                token.text = text.substr(at, end - at);
                at = end;
            }
            tokens.push_back(std::move(token));
        }
        return tokens;
    }

    void Keyword(const std::vector<Token>& tokens, int64_t line)
    {
        const std::string& written = tokens[0].text;
        const std::string keyword = Lower(written);
        // Before the vertices, *Network and anything after it on the line are passed over; after
        // them, it marks a second network.
        if (keyword == "*network") {
            if (vertices_line_ > 0)
                table_.Fail(Where(line), "a second network starts here; Velmira reads one network a file, and this "
                                         "one's vertices came at line " + std::to_string(vertices_line_));
            return;
        }
        if (keyword == "*vertices") return StartVertices(tokens, line);
        // This starting value is never used: every other keyword sets next or fails, and Fail does
        // not return.
        Section next = Section::Edges;
        if (keyword == "*edges")
            next = Section::Edges;
        else if (keyword == "*arcs")
            next = Section::Arcs;
        else if (keyword == "*edgeslist")
            next = Section::EdgesList;
        else if (keyword == "*arcslist")
            next = Section::ArcsList;
        else
            table_.Fail(Where(line), "the section " + ShortText(written) + " is not one Velmira reads; it reads " +
                                         kSections);
        if (tokens.size() > 1)
            table_.Fail(Where(line), "the line " + ShortText(written) + " has '" + ShortText(tokens[1].text) +
                                         "' after its keyword; a " + ShortText(written) +
                                         " line holds the keyword alone (Velmira reads one relation a file)");
        if (section_ == Section::Before)
            table_.Fail(Where(line), "the section " + ShortText(written) + " comes before *Vertices; a Pajek file declares "
                                     "its vertices first");
        // Leaving the vertex section makes the nodes before the first link is read; *Vertices can
        // come only once, so this runs at most once.
        if (section_ == Section::Vertices) MakeVertices();
        section_ = next;
    }

    void StartVertices(const std::vector<Token>& tokens, int64_t line)
    {
        if (vertices_line_ > 0)
            table_.Fail(Where(line), "the file has a second *Vertices section (the first at line " +
                                         std::to_string(vertices_line_) + "); a Pajek file declares its vertices once");
        // No number, or none that is whole, counts as a negative one.
        const int64_t count = tokens.size() >= 2 ? ParseInt64(tokens[1].text).value_or(-1) : -1;
        if (count < 0)
            table_.Fail(Where(line), "the *Vertices line gives " +
                                         (tokens.size() >= 2 ? "'" + ShortText(tokens[1].text) + "'" : std::string("nothing")) +
                                         " as the number of vertices; allowed are whole numbers of 0 or more");
        // Checked before resize makes one Vertex per declared number: with a limit of 100000,
        // *Vertices 5000000 in a small file fails here instead of allocating.
        if (count > size_limit_)
            table_.Fail(Where(line), "the *Vertices line declares " + std::to_string(count) +
                                         " vertices, more than this file may declare: at most " +
                                         std::to_string(kMostUnlistedVertices) + ", or one per byte of the file");
        // A second number, the vertices of the first mode of a two-mode network, changes nothing here.
        const bool two_mode = tokens.size() >= 3 && ParseInt64(tokens[2].text).value_or(-1) >= 0 &&
                              ParseInt64(tokens[2].text).value_or(-1) <= count;
        if (tokens.size() > (two_mode ? 3u : 2u))
            table_.Fail(Where(line), "the *Vertices line has '" + ShortText(tokens[two_mode ? 3 : 2].text) +
                                         "' after the number of vertices; the line is *Vertices N, or *Vertices N M "
                                         "for a network of two modes, the first of M vertices");
        vertices_line_ = line;
        vertex_count_ = count;
        vertices_.resize(size_t(count));
        section_ = Section::Vertices;
    }

    // The vertex numbered by the token, counted from 0.
    size_t Number(const Token& token, int64_t line) const
    {
        const std::optional<int64_t> number = ParseInt64(token.text);
        // Returns the index from 0, so '1' gives 0. After *Vertices 0 no number passes, so any
        // vertex or link line then fails here.
        if (!number || *number < 1 || *number > vertex_count_)
            table_.Fail(Where(line), "the vertex number '" + ShortText(token.text) + "' is not a whole number from 1 to " +
                                         std::to_string(vertex_count_) + ", the vertices the *Vertices line at " +
                                         Where(vertices_line_) + " declares");
        return size_t(*number - 1);
    }

    // Quoted tokens never count as numbers, so "7" in quotes stays a name or a key.
    static bool IsNumber(const Token& token) { return !token.quoted && ParseDouble(token.text, ".").has_value(); }

    // The pairs of KEY VALUE from tokens[at] on.
    void Pairs(const std::vector<Token>& tokens, size_t at, int64_t line,
               std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        // Tokens go two by two; an odd token left over is a key without a value and fails, as in
        // 'color red shape', which ends on 'shape'.
        for (; at < tokens.size(); at += 2) {
            if (at + 1 == tokens.size())
                table_.Fail(Where(line), "the line ends with '" + ShortText(tokens[at].text) + "', a key without a value; " +
                                             "after the fields of its own a line holds pairs of a key and a value");
            pairs.emplace_back(tokens[at].text, tokens[at + 1].text);
        }
    }

    void Data(const std::vector<Token>& tokens, int64_t line)
    {
        switch (section_) {
        // Fail does not return, so Before never falls through to Vertices.
        case Section::Before:
            table_.Fail(Where(line), "the line comes before *Vertices; a Pajek file declares its vertices first");
        case Section::Vertices: return ReadVertex(tokens, line);
        case Section::Edges:
        case Section::Arcs: return ReadLink(tokens, line);
        case Section::EdgesList:
        case Section::ArcsList: return ReadList(tokens, line);
        }
    }

    void ReadVertex(const std::vector<Token>& tokens, int64_t line)
    {
        Vertex& vertex = vertices_[Number(tokens[0], line)];
        if (vertex.line > 0)
            table_.Fail(Where(line), "the vertex " + ShortText(tokens[0].text) + " is listed twice (first at " +
                                         Where(vertex.line) + "); a vertex has one line");
        vertex.line = line;
        size_t at = 1;
        // The second token is always the name, quoted or not, even when it looks like a number;
        // coordinates are looked for only after it.
        if (at < tokens.size()) vertex.label = tokens[at++].text;
        // For 5 "Big Hub" 0.1 0.2 0.5 box color red: the label is Big Hub, x is 0.1 and y is 0.2,
        // 0.5 and box are passed over, and color red is kept.
        if (at + 1 < tokens.size() && IsNumber(tokens[at]) && IsNumber(tokens[at + 1])) {
            vertex.attributes.emplace_back("x", tokens[at].text);
            vertex.attributes.emplace_back("y", tokens[at + 1].text);
            at += 2;
            if (at < tokens.size() && IsNumber(tokens[at])) ++at;  // z, for pictures in three dimensions
        }
        // Matched after Lower and only for an unquoted token, so Box is passed over but a quoted
        // "box" is read as a key.
        if (at < tokens.size() && !tokens[at].quoted && IsShape(Lower(tokens[at].text))) ++at;
        Pairs(tokens, at, line, vertex.attributes);
    }

    // The nodes 1 to N, each at its line or, when the file does not list it, at the *Vertices line.
    void MakeVertices()
    {
        // Vertex v becomes the v-th node added, with id v+1. No node is added anywhere else in
        // this reader, so ReadLink can give vertex indices to AddLink as node indices.
        for (size_t v = 0; v < vertices_.size(); ++v) {
            Vertex& vertex = vertices_[v];
            const int32_t node = table_.AddNode(std::to_string(v + 1), vertex.line > 0 ? vertex.line : vertices_line_);
            table_.SetLabel(node, std::move(vertex.label));
            for (auto& [key, value] : vertex.attributes) table_.SetNodeAttribute(node, key, std::move(value));
        }
        // Assigning a new vector frees the storage, unlike clear, and leaves size 0. vertex_count_
        // is kept, so Number still checks link ends.
        vertices_ = std::vector<Vertex>();
    }

    void NoteDirections()
    {
        // Only the first link read in an *Arcs or *Arcslist section adds the note; an arc section
        // with no lines adds none.
        if ((section_ == Section::Arcs || section_ == Section::ArcsList) && !directions_noted_) {
            table_.Note(kDirected);
            directions_noted_ = true;
        }
    }

    void ReadLink(const std::vector<Token>& tokens, int64_t line)
    {
        // Every data line has at least one field, so fewer than two means exactly one.
        if (tokens.size() < 2)
            table_.Fail(Where(line), "a link line is 'FROM TO [VALUE] [KEY VALUE]...', and this one has 1 field");
        const size_t from = Number(tokens[0], line);
        const size_t to = Number(tokens[1], line);
        size_t at = 2;
        std::vector<std::pair<std::string, std::string>> attributes;
        // Only an unquoted number right after the two ends is the weight: '1 2 0.5 rate 3e-6'
        // gives weight 0.5 and rate 3e-6, while '1 2 rate 3e-6' has no weight.
        if (at < tokens.size() && IsNumber(tokens[at])) attributes.emplace_back("weight", tokens[at++].text);
        Pairs(tokens, at, line, attributes);
        // The note is added before AddLink, so an arc from a vertex to itself, which the table
        // leaves out, still brings it.
        NoteDirections();
        const int64_t link = table_.AddLink(int32_t(from), int32_t(to), line);
        for (auto& [key, value] : attributes) table_.SetLinkAttribute(link, key, std::move(value));
    }

    void ReadList(const std::vector<Token>& tokens, int64_t line)
    {
        const size_t from = Number(tokens[0], line);
        // Each later token makes one link from the first vertex; a line of one vertex adds no
        // link.
        for (size_t i = 1; i < tokens.size(); ++i) {
            const size_t to = Number(tokens[i], line);
            NoteDirections();
            table_.AddLink(int32_t(from), int32_t(to), line);
        }
    }

    NetworkTable table_;
    Section section_ = Section::Before;
    // Read raises this to the file's size when the file is larger.
    int64_t size_limit_ = kMostUnlistedVertices;
    int64_t vertices_line_ = 0;
    int64_t vertex_count_ = 0;
    std::vector<Vertex> vertices_;  // until the first link section: what the lines say of each
    bool directions_noted_ = false;
};

}  // namespace

GeneralNetwork ParsePajek(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    return PajekReader(name).Read(bytes, options);
}

}  // namespace velmira
