/*
 * Reads, checks and writes the fixed-size network file. A Reader bound to the path turns every
 * failure into a NetworkFileError whose message begins with the file's name. ParseNetwork parses
 * the text through ParseJsonDocument and rejects any top-level field but the three allowed ones.
 * It then fills connectivity row by row, the node rates and the link rate, checking each array's
 * shape before indexing it. ReadNetworkFile reads the bytes under a size limit and hands them to
 * ParseNetwork; NetworkText checks that every rate is finite before building any text, and
 * WriteNetworkFile passes that text to ReplaceFileOrThrow.
 */
#include "files/network_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/printable_text.h"
#include "files/atomic_file.h"
#include "files/file_bytes.h"
#include "files/json_document.h"
#include "files/json_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

using nlohmann::json;

class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {}

    // Never returns, so Field's return of *it and the other checks' returns are only reached when
    // the check passed.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw NetworkFileError("The network file '" + PrintableText(path_) + "' " + what);
    }

    const json& Field(const json& root, const char* name) const
    {
        const auto it = root.find(name);
        if (it == root.end()) Fail(std::string("has no field \"") + name + "\"");
        return *it;
    }

    void CheckArray(const json& value, const std::string& name, size_t size, const char* of) const
    {
        // Callers index the value by position right after this, so a non-array or a wrong length
        // must stop here. The actual length is added only for an array, e.g. "an array of 10 rows,
        // not 9".
        if (!value.is_array() || value.size() != size)
            Fail("has a misshapen field \"" + name + "\": it must be an array of " + std::to_string(size) + " " + of +
                 (value.is_array() ? ", not " + std::to_string(value.size()) : ""));
    }

    int32_t Integer(const json& value, const std::string& name) const
    {
        if (value.is_number_integer()) {
            // Large positive integers are held unsigned and the rest signed, so each kind is
            // compared with the int32_t limits on its own: 3000000000 and -3000000000 fail, -5
            // passes. A float such as 1.0 is not an integer here and fails too.
            const bool fits = value.is_number_unsigned()
                                  ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                  : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                        value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (fits) return static_cast<int32_t>(value.get<int64_t>());
        }
        Fail("has a misshapen field \"" + name + "\": " + ShownJson(value) + " is not a 32-bit integer");
    }

    double Number(const json& value, const std::string& name) const
    {
        // Integers and floats are both taken, so 2 reads as 2.0.
        if (!value.is_number()) Fail("has a misshapen field \"" + name + "\": " + ShownJson(value) + " is not a number");
        return value.get<double>();
    }

private:
    std::string path_;
};

}  // namespace

NetworkDescription ParseNetwork(const std::string& text, const std::string& path)
{
    const Reader reader(path);
    json root;
    try {
        root = ParseJsonDocument(text);
    } catch (const JsonDocumentError& e) {
        // The parse error's text continues a sentence that starts with the file's name, so Fail
        // supplies that start.
        reader.Fail(e.what());
    }
    if (!root.is_object()) reader.Fail("must hold one JSON object with the fields connectivity, node_rates and link_rate");
    for (const auto& item : root.items())
        if (item.key() != "connectivity" && item.key() != "node_rates" && item.key() != "link_rate")
            reader.Fail("has an unknown field \"" + ShortText(item.key()) + "\"; allowed are connectivity, node_rates and link_rate");

    NetworkDescription network{};
    const json& rows = reader.Field(root, "connectivity");
    reader.CheckArray(rows, "connectivity", kNodeCount, "rows");
    for (int32_t u = 0; u < kNodeCount; ++u) {
        const std::string row_name = "connectivity[" + std::to_string(u) + "]";
        reader.CheckArray(rows[u], row_name, kNodeCount, "integers");
        for (int32_t v = 0; v < kNodeCount; ++v)
            network.connectivity[u][v] = reader.Integer(rows[u][v], row_name + "[" + std::to_string(v) + "]");
    }
    const json& rates = reader.Field(root, "node_rates");
    reader.CheckArray(rates, "node_rates", kNodeCount, "numbers");
    for (int32_t n = 0; n < kNodeCount; ++n)
        network.jfr[n] = reader.Number(rates[n], "node_rates[" + std::to_string(n) + "]");
    network.frtie = reader.Number(reader.Field(root, "link_rate"), "link_rate");
    return network;
}

namespace {

std::string FileNamed(const std::string& path) { return "The network file '" + PrintableText(path) + "' "; }

}  // namespace

NetworkDescription ReadNetworkFile(const std::string& path)
{
    std::string text;
    try {
        text = ReadFileBytes(path, kMaxNetworkFileBytes, "network file");
    } catch (const FileReadError& e) {
        // Rethrown as NetworkFileError with the same message, so callers catch one error type for
        // reading and parsing alike.
        throw NetworkFileError(e.what());
    }
    return ParseNetwork(text, path);
}

namespace {

void CheckFinite(double value, const std::string& field, const std::string& path)
{
    if (!std::isfinite(value))
        throw NetworkFileError(FileNamed(path) + "cannot be written: \"" + field + "\" is " + FormatRoundTrip(value) +
                               "; a network file holds finite numbers only");
}

}  // namespace

std::string NetworkText(const NetworkDescription& network, const std::string& path)
{
    // All rates are checked before any text is built, so a rate that is not finite raises before
    // anything is written.
    for (int32_t n = 0; n < kNodeCount; ++n) CheckFinite(network.jfr[n], "node_rates[" + std::to_string(n) + "]", path);
    CheckFinite(network.frtie, "link_rate", path);

    // Continued lines are padded to the width of their opening text (19 and 17 characters), so
    // each row or rate lines up under the first one.
    const std::string rows_indent(std::strlen("  \"connectivity\": ["), ' ');
    const std::string rates_indent(std::strlen("  \"node_rates\": ["), ' ');
    std::string text = "{\n  \"connectivity\": [";
    for (int32_t u = 0; u < kNodeCount; ++u) {
        if (u > 0) text += ",\n" + rows_indent;
        text += '[';
        for (int32_t v = 0; v < kNodeCount; ++v) text += (v > 0 ? "," : "") + std::to_string(network.connectivity[u][v]);
        text += ']';
    }
    text += "],\n  \"node_rates\": [";
    for (int32_t n = 0; n < kNodeCount; ++n) {
        // Five rates to a line: a line break comes before the rates at indices 5, 10 and so on.
        if (n > 0) text += n % 5 == 0 ? ",\n" + rates_indent : ", ";
        text += JsonNumber(network.jfr[n]);
    }
    text += "],\n  \"link_rate\": " + JsonNumber(network.frtie) + "\n}\n";
    return text;
}

void WriteNetworkFile(const std::string& path, const NetworkDescription& network)
{
    // The lambda turns ReplaceFileOrThrow's reason into a NetworkFileError that names this file.
    ReplaceFileOrThrow(path, NetworkText(network, path), [&path](const std::string& reason) {
        return NetworkFileError(FileNamed(path) + "cannot be written: " + reason);
    });
}

}  // namespace velmira
