#include "files/gml_for_igraph.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "text/number_grammar.h"

namespace velmira {

namespace {

enum class TokenKind { Word, Text, Open, Close };

struct Token {
    TokenKind kind;
    size_t at;
    size_t size;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Calls visit for each token of the text in order, as igraph's lexer cuts
// them: words, texts in quotes, "[" and "]"; a comment ("#" at the start of a
// line) is passed over.
template <typename Visit>
void ForEachToken(std::string_view text, Visit&& visit)
{
    bool line_start = true;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (IsSpace(c)) {
            line_start = IsLineBreak(c);
            ++at;
            continue;
        }
        if (c == '#' && line_start) {
            while (at < text.size() && !IsLineBreak(text[at])) ++at;
            continue;
        }
        line_start = false;
        if (c == '"') {
            const size_t close = text.find('"', at + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close + 1;
            visit(Token{TokenKind::Text, at, end - at});
            at = end;
        } else if (c == '[' || c == ']') {
            visit(Token{c == '[' ? TokenKind::Open : TokenKind::Close, at, 1});
            ++at;
        } else {
            size_t end = at;
            while (end < text.size() && !IsSpace(text[end]) && text[end] != '[' && text[end] != ']' &&
                   text[end] != '"')
                ++end;
            visit(Token{TokenKind::Word, at, end - at});
            at = end;
        }
    }
}

// An attribute of a node or of an edge: graph [ node [ KEY value ] ].
struct Attribute {
    bool of_edge;
    std::string key;
    bool operator<(const Attribute& o) const { return std::tie(of_edge, key) < std::tie(o.of_edge, o.key); }
};

// Follows GML's lists of keys and values, and says of each value token whose
// attribute it is. A file igraph refuses may lead it astray: no matter.
class GmlPlaces {
public:
    explicit GmlPlaces(std::string_view text) : text_(text) {}

    std::optional<Attribute> ValueOf(const Token& token)
    {
        if (token.kind == TokenKind::Close) {
            if (!lists_.empty()) lists_.pop_back();
            expect_key_ = true;
            return std::nullopt;
        }
        if (expect_key_) {
            key_ = text_.substr(token.at, token.size);
            expect_key_ = false;
            return std::nullopt;
        }
        expect_key_ = true;
        if (token.kind == TokenKind::Open) {
            lists_.push_back(key_);
            expect_key_ = true;
            return std::nullopt;
        }
        const bool in_element =
            lists_.size() == 2 && lists_[0] == "graph" && (lists_[1] == "node" || lists_[1] == "edge");
        if (!in_element || key_ == "id" || key_ == "source" || key_ == "target") return std::nullopt;
        return Attribute{lists_[1] == "edge", std::string(key_)};
    }

private:
    std::string_view text_;
    std::vector<std::string_view> lists_;  // the key of each open list
    std::string_view key_;
    bool expect_key_ = true;
};

// [+-] digits [. digits] [eE [+-] digits], with a digit before the exponent.
bool IsNumeral(std::string_view word)
{
    size_t at = 0;
    const auto sign = [&] {
        if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
    };
    const auto digits = [&] {
        const size_t from = at;
        while (at < word.size() && IsDigit(word[at])) ++at;
        return at - from;
    };
    sign();
    size_t mantissa = digits();
    if (at < word.size() && word[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        ++at;
        sign();
        if (digits() == 0) return false;
    }
    return at == word.size();
}

bool IsNanOrInfinity(std::string_view word)
{
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
    if (word.size() > 8) return false;
    std::string lower;
    for (const char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// Whether igraph would read the value otherwise than the number grammar.
bool IgraphReadsOtherwise(std::string_view word)
{
    if (IsNanOrInfinity(word)) return true;
    if (!IsNumeral(word) || ParseInt64(word)) return false;
    const std::optional<double> value = ParseDouble(word, ".");
    if (!value) return true;  // past a double: 1e999, 1e-400
    const bool whole = word.find_first_of(".eE") == std::string_view::npos;  // igraph: an integer past 64 bits
    return whole || (*value != 0.0 && std::fabs(*value) < DBL_MIN);
}

std::set<Attribute> AttributesToQuote(std::string_view text)
{
    std::set<Attribute> quoted;
    GmlPlaces places(text);
    ForEachToken(text, [&](const Token& token) {
        const std::optional<Attribute> attribute = places.ValueOf(token);
        // A text among numbers would make igraph write the numbers as texts of 15 digits.
        if (attribute && (token.kind == TokenKind::Text || (token.kind == TokenKind::Word &&
                                                             IgraphReadsOtherwise(text.substr(token.at, token.size)))))
            quoted.insert(*attribute);
    });
    return quoted;
}

// Between tokens: a CR alone becomes LF, which keeps every byte where it was.
void AppendBetween(std::string_view gap, std::string& out)
{
    for (size_t i = 0; i < gap.size(); ++i)
        out += gap[i] == '\r' && (i + 1 == gap.size() || gap[i + 1] != '\n') ? '\n' : gap[i];
}

// "1.E-05" as "1.0E-05".
void AppendWord(std::string_view word, std::string& out)
{
    for (size_t i = 0; i < word.size(); ++i) {
        out += word[i];
        if (word[i] == '.' && i > 0 && IsDigit(word[i - 1]) && i + 1 < word.size() &&
            (word[i + 1] == 'e' || word[i + 1] == 'E'))
            out += '0';
    }
}

}  // namespace

std::string GmlForIgraph(std::string_view bytes)
{
    const std::set<Attribute> quoted = AttributesToQuote(bytes);
    std::string text;
    text.reserve(bytes.size());
    GmlPlaces places(bytes);
    size_t copied = 0;
    ForEachToken(bytes, [&](const Token& token) {
        AppendBetween(bytes.substr(copied, token.at - copied), text);
        copied = token.at + token.size;
        const std::string_view word = bytes.substr(token.at, token.size);
        const std::optional<Attribute> attribute = places.ValueOf(token);
        if (token.kind != TokenKind::Word) {
            text.append(word);
        } else if (attribute && quoted.count(*attribute)) {
            text += '"';
            text.append(word);
            text += '"';
        } else {
            AppendWord(word, text);
        }
    });
    AppendBetween(bytes.substr(copied), text);
    return text;
}

}  // namespace velmira
