// Reads the JSON of every file Velmira reads as JSON (networks of both kinds,
// partial results) by rules no hostile file gets past, and shows a value of it
// in a message. A caller may rely on a document that nests at most
// kMostJsonDepth arrays and objects, has no key twice in one object and no
// number that a double cannot hold (1e999, or 1e-400, which would read as 0;
// a subnormal such as 1e-320 is taken, as text/number_grammar.h takes it).
// No depth of the text makes anything here recurse deeper than that limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/exception.h"

namespace velmira {

// Far above what any file of ours nests (a network file or a partial result
// three levels), far below what a stack takes.
constexpr size_t kMostJsonDepth = 64;

// what() continues "The ... file 'name' ": "is not valid JSON: ...", "has the
// key \"rate\" twice in nodes[0]; ...". Places are named as in the document,
// "nodes[3].rate", "the top level".
class JsonDocumentError : public CategoryError<ErrorCategory::Input> {
public:
    using CategoryError::CategoryError;
};

nlohmann::json ParseJsonDocument(std::string_view text);

// The value as JSON spells it, cut short with "…" (core/printable_text.h);
// writes no more of it than it shows.
std::string ShownJson(const nlohmann::json& value);

}  // namespace velmira
