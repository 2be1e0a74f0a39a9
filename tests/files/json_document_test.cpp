// The JSON every JSON file of Velmira is read through: the depth bound, keys
// once, numbers a double holds, and values shown short.
#include "files/json_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmira;

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;

// depth arrays, one in the other, around inner.
std::string Arrays(size_t depth, const std::string& inner = "")
{
    // Arrays(2, "1") gives [[1]].
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// depth objects, each the value of "k" in the one around it.
std::string Objects(size_t depth)
{
    // Objects(2) gives {"k": {"k": 1}}, where each object counts as one level of depth.
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"k\": ";
    text += "1";
    for (size_t i = 0; i < depth; ++i) text += "}";
    return text;
}

// Returns the refusal message, or "read" when the text is accepted.
std::string RefusalOf(const std::string& text)
{
    try {
        ParseJsonDocument(text);
    } catch (const JsonDocumentError& e) {
        return e.what();
    }
    return "read";
}

TEST(JsonDocument, ReadsWhatTheRulesAllow)
{
    const struct {
        const char* label;
        std::string text;
        json expected;
    } cases[] = {
        {"arrays as deep as the bound", Arrays(kMostJsonDepth), json::parse(Arrays(kMostJsonDepth))},
        {"objects as deep as the bound", Objects(kMostJsonDepth), json::parse(Objects(kMostJsonDepth))},
        {"one key in two objects", R"([{"rate": 1}, {"rate": 2}])", json::parse(R"([{"rate": 1}, {"rate": 2}])")},
        {"a subnormal", R"({"rate": 1e-320})", json{{"rate", 1e-320}}},
        {"zero in any spelling", R"([0, 0.0, -0.0, 0e-400, 0.000e5])", json::parse("[0, 0.0, -0.0, 0.0, 0.0]")},
        {"the smallest subnormal", "[4.9406564584124654e-324]", json::array({4.9406564584124654e-324})},
        {"a whole number past 64 bits", "[123456789012345678901234567890]", json::array({1.2345678901234568e29})},
    };
    for (const auto& c : cases) {
        // The zero case expects 0e-400 to read as 0.0, whereas 1e-400 in the refusals below is
        // refused because it holds only as 0.
        const json read = ParseJsonDocument(c.text);
        EXPECT_EQ(read, c.expected) << c.label;
        EXPECT_EQ(read.dump(), c.expected.dump()) << c.label;  // the same kinds of number too
    }
}

TEST(JsonDocument, RefusesWhatTheRulesDoNotAllowNamingThePlace)
{
    const struct {
        const char* label;
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"arrays one past the bound", Arrays(kMostJsonDepth + 1), {"more than 64 deep at [0][0][0]"}},
        {"objects one past the bound", Objects(kMostJsonDepth + 1), {"more than 64 deep at k.k.k"}},
        {"arrays a million deep", Arrays(1000000), {"more than 64 deep"}},
        {"deep in a document", R"({"nodes": [{"id": "a"}, )" + Arrays(100) + "]}", {"at nodes[1][0][0]"}},
        {"a key twice", R"({"rate": 1e-4, "rate": 0})", {"the key \"rate\" twice in the top level"}},
        {"a key twice in an element", R"({"nodes": [{"id": "a"}, {"id": "b", "x": 1, "id": "c"}]})",
         {"the key \"id\" twice in nodes[1]"}},
        {"a number below the subnormals", R"({"nodes": [{"rate": 1e-400}]})",
         {"the number 1e-400 at nodes[0].rate", "holds only as 0"}},
        {"an underflow in an array", "[1, 2, 0.5e-330]", {"the number 0.5e-330 at [2]"}},
        {"a number past a double", "[1e999]", {"is not valid JSON", "number overflow parsing '1e999'"}},
        {"not JSON", "{\"a\": nan}", {"is not valid JSON", "line 1"}},
        {"empty", "", {"is not valid JSON", "unexpected end of input"}},
    };
    for (const auto& c : cases) {
        // The million-deep case must be refused at the depth bound, with a message still under 300
        // bytes.
        const std::string refusal = RefusalOf(c.text);
        for (const std::string& part : c.parts) EXPECT_THAT(refusal, HasSubstr(part)) << c.label;
        // Even for a million-deep input, the message stays short.
        EXPECT_LT(refusal.size(), 300u) << c.label;
    }
}

TEST(JsonDocument, MessagesQuoteAShortPrefixOfALongToken)
{
    // A megabyte of text makes each quoted token far too long to show whole, so every message must
    // cut it.
    const std::string megabyte(1 << 20, 'x');
    const struct {
        const char* label;
        std::string text;
        std::string part;
    } cases[] = {
        {"a string never closed", "[\"" + megabyte, "last read: '\"xxxx"},
        {"a number without its exponent's digits", "[1" + std::string(1 << 20, '0') + "e]", "last read: '1000"},
        {"a huge number past a double", "[1" + std::string(1 << 20, '0') + "e999]", "number overflow parsing '1000"},
        {"a control character in a key", "{\"a\\u001b[2J" + megabyte + "\": 1, \"a\\u001b[2J" + megabyte + "\": 2}",
         "the key \"a\\x1b[2Jxxx"},
    };
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf(c.text);
        EXPECT_THAT(refusal, HasSubstr(c.part)) << c.label;
        // Each cut quotation must end with the same three-byte marker that ShownJson puts at the
        // end of a value cut short.
        EXPECT_THAT(refusal, HasSubstr("\xE2\x80\xA6")) << c.label;
        // The raw escape byte must never reach a message; the key case expects it written as the
        // text \x1b instead.
        EXPECT_THAT(refusal, Not(HasSubstr("\x1b"))) << c.label;
        EXPECT_LT(refusal.size(), 400u) << c.label;
    }
}

TEST(JsonDocument, ShowsAValueCutShort)
{
    json deep = json::array();
    // Starting from an empty array, 1000 wraps make 1001 nested arrays.
    for (int i = 0; i < 1000; ++i) deep = json::array({deep});
    std::string sevens = "[7";
    while (sevens.size() < 100) sevens += ", 7";
    const struct {
        const char* label;
        json value;
        std::string shown;
    } cases[] = {
        {"a number", 2.5e-4, "0.00025"},
        {"a short array", json::parse("[1, \"a\", null]"), "[1, \"a\", null]"},
        {"an object", json::parse(R"({"id": "a", "rate": true})"), "{\"id\": \"a\", \"rate\": true}"},
        {"a long string", std::string(1 << 20, 'y'), "\"" + std::string(59, 'y') + "\xE2\x80\xA6"},
        {"a long array", json(std::vector<int>(100000, 7)), sevens.substr(0, 60) + "\xE2\x80\xA6"},
        {"deep arrays", deep, std::string(60, '[') + "\xE2\x80\xA6"},
        {"a control character", "a\x1b" "b", "\"a\\x1bb\""},
    };
    // Shown values are cut at 60 characters followed by the marker: for the long string that is a
    // quote plus 59 y's, and for the deep arrays it is 60 '['.
    for (const auto& c : cases) EXPECT_EQ(ShownJson(c.value), c.shown) << c.label;
    EXPECT_THAT(ShownJson(deep), EndsWith("\xE2\x80\xA6"));
}

}  // namespace
