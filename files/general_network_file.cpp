/*
 * Chooses a reader for a network file by its extension or by a name given to --format, reads the
 * file's bytes under a size limit, and hands them to one of six format parsers. Every read entry
 * point funnels through ReadGeneralNetworkFileAs into ParseGeneralNetwork, which checks the
 * default rates, refuses a blank file and turns a parser's plain Exception into a
 * GeneralNetworkFileError naming the file. Writing is allowed only to a .json path and replaces
 * the file with the JSON text. Two tests sort a file between the ten-node reader and general
 * networks, by extension where it names a format and by contents otherwise.
 */
#include "files/general_network_file.h"

#include <algorithm>
#include <cctype>

#include "core/printable_text.h"
#include "files/atomic_file.h"
#include "files/csv_edge_list.h"
#include "files/edge_list.h"
#include "files/file_bytes.h"
#include "files/general_json.h"
#include "files/graphml_reader.h"
#include "files/igraph_reader.h"
#include "files/pajek.h"

namespace velmira {

GeneralNetworkFileError GeneralNetworkFileError::In(const std::string& name, const std::string& what)
{
    return GeneralNetworkFileError("The network file '" + PrintableText(name) + "' " + what);
}

namespace {

// Appended to FormatOfPath's error message, so it must list the same endings that FormatOfPath
// accepts.
constexpr const char* kExtensions =
    ".json (Velmira's JSON), .graphml or .xml (GraphML), .gml (GML), .edges, .edgelist, .el or .txt (an edge "
    "list), .csv or .tsv (CSV), .net or .paj (Pajek); --format names the format of a file with another ending";

struct NamedFormat {
    const char* name;
    GeneralFormat format;
};
// FormatNamed compares a lowercased name against these, so each entry must be lowercase;
// FormatNames repeats the same six by hand.
constexpr NamedFormat kFormatNames[] = {{"json", GeneralFormat::Json},         {"graphml", GeneralFormat::GraphMl},
                                        {"gml", GeneralFormat::Gml},           {"edgelist", GeneralFormat::EdgeList},
                                        {"csv", GeneralFormat::Csv},           {"pajek", GeneralFormat::Pajek}};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only the part after the last '/' is searched for a dot, so "runs.v2/net" gives "" and
// "data/Grid.GraphML" gives ".graphml"; a name whose only dot is its first character, such as
// ".json", has no extension.
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    return Lower(file.substr(dot));
}

// The defaults are options, not the file's: a bad one is a usage error.
void CheckDefaultRates(const GeneralReadOptions& options)
{
    // The message is kept but the category becomes Usage, because these values come from the
    // caller's options and not from the file.
    try {
        CheckFailureRate(options.node_rate, "a node without a rate of its own", "the options of reading");
        CheckFailureRate(options.link_rate, "a link without a rate of its own", "the options of reading");
        CheckRepairRate(options.node_repair_rate, "a node without a repair rate of its own", "the options of reading");
        CheckRepairRate(options.link_repair_rate, "a link without a repair rate of its own", "the options of reading");
    } catch (const Exception& e) {
        throw Exception(e.what(), ErrorCategory::Usage);
    }
}

// Nothing but white space, after a byte order mark if there is one.
bool IsBlank(std::string_view bytes)
{
    // A file holding only a UTF-8 byte order mark and white space counts as blank.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    return bytes.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

GeneralNetwork ParseFormat(std::string_view bytes, GeneralFormat format, const GeneralReadOptions& options,
                           const std::string& name)
{
    switch (format) {
    case GeneralFormat::Json: return ParseGeneralJson(bytes, options, name);
    case GeneralFormat::GraphMl: return ParseGraphMl(bytes, options, name);
    case GeneralFormat::Gml: return ParseGml(bytes, options, name);
    case GeneralFormat::EdgeList: return ParseEdgeList(bytes, options, name);
    case GeneralFormat::Csv: return ParseCsvEdgeList(bytes, options, name);
    case GeneralFormat::Pajek: return ParsePajek(bytes, options, name);
    }
    // Reached only for a value outside the enumerators, such as a cast integer; the message gives
    // that integer.
    throw Exception("unknown network file format " + std::to_string(static_cast<int>(format)));
}

}  // namespace

GeneralFormat FormatOfPath(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".json") return GeneralFormat::Json;
    if (extension == ".graphml" || extension == ".xml") return GeneralFormat::GraphMl;
    if (extension == ".gml") return GeneralFormat::Gml;
    if (extension == ".edges" || extension == ".edgelist" || extension == ".el" || extension == ".txt")
        return GeneralFormat::EdgeList;
    if (extension == ".csv" || extension == ".tsv") return GeneralFormat::Csv;
    if (extension == ".net" || extension == ".paj") return GeneralFormat::Pajek;
    // Examples: "grid" gives "has no extension", and "grid.dot" gives "has the extension '.dot'".
    throw GeneralNetworkFileError::In(
        path, (extension.empty() ? std::string("has no extension") : "has the extension '" + extension + "'") +
                  ", which names no format Velmira reads; allowed are " + kExtensions);
}

std::optional<GeneralFormat> FormatNamed(const std::string& name)
{
    // Matching ignores letter case, so "GraphML" gives GeneralFormat::GraphMl, while ".json" or
    // "xml" gives std::nullopt.
    for (const NamedFormat& named : kFormatNames)
        if (Lower(name) == named.name) return named.format;
    return std::nullopt;
}

const char* FormatNames() { return "json, graphml, gml, edgelist, csv and pajek"; }

GeneralNetwork ReadGeneralNetworkFile(const std::string& path, const GeneralReadOptions& options)
{
    return ReadGeneralNetworkFile(path, options, kMaxGeneralNetworkFileBytes);
}

GeneralNetwork ReadGeneralNetworkFile(const std::string& path, const GeneralReadOptions& options, int64_t max_bytes)
{
    return ReadGeneralNetworkFileAs(path, FormatOfPath(path), options, max_bytes);
}

GeneralNetwork ReadGeneralNetworkFileAs(const std::string& path, GeneralFormat format,
                                        const GeneralReadOptions& options)
{
    return ReadGeneralNetworkFileAs(path, format, options, kMaxGeneralNetworkFileBytes);
}

GeneralNetwork ReadGeneralNetworkFileAs(const std::string& path, GeneralFormat format,
                                        const GeneralReadOptions& options, int64_t max_bytes)
{
    // Checked before the file is opened, so a bad default is reported as a usage error even when
    // the file is missing.
    CheckDefaultRates(options);
    std::string bytes;
    try {
        bytes = ReadFileBytes(path, max_bytes, "network file");
    } catch (const FileReadError& e) {
        throw GeneralNetworkFileError(e.what());  // one type for whatever keeps a network file from being read
    }
    return ParseGeneralNetwork(bytes, format, options, path);
}

GeneralNetwork ParseGeneralNetwork(std::string_view bytes, GeneralFormat format, const GeneralReadOptions& options,
                                   const std::string& name)
{
    CheckDefaultRates(options);
    // Said here for every format alike, before a reader makes an empty network of it.
    if (IsBlank(bytes)) throw GeneralNetworkFileError::In(name, "is empty; it holds no network to read");
    try {
        return ParseFormat(bytes, format, options, name);
    } catch (const GeneralNetworkFileError&) {
        throw;
    } catch (const Exception& e) {
        // The builder names the place ("line 7") and what is wrong there.
        throw GeneralNetworkFileError::In(name, std::string("has an error at ") + e.what());
    }
}

std::string GeneralNetworkJson(const GeneralNetwork& network, const std::string& path)
{
    return GeneralJsonText(network, path);
}

void WriteGeneralNetworkFile(const std::string& path, const GeneralNetwork& network)
{
    // The ending is compared lowercased, so "net.JSON" is accepted.
    if (LowerExtension(path) != ".json")
        throw GeneralNetworkFileError::In(path,
                                          "cannot be written: Velmira writes networks as JSON, "
                                          "in a file whose name ends in .json");
    // The JSON text is built before this call, so an error from GeneralNetworkJson is raised
    // before the file on disk is touched.
    ReplaceFileOrThrow(path, GeneralNetworkJson(network, path), [&path](const std::string& reason) {
        return GeneralNetworkFileError::In(path, "cannot be written: " + reason);
    });
}

bool IsTenNodeNetworkText(std::string_view bytes) { return IsTenNodeJson(bytes); }

bool IsTenNodeNetworkFile(const std::string& path, std::optional<GeneralFormat> format)
{
    // Given a format, only JSON is read and judged by its contents; any other format answers false
    // without reading.
    if (format) return *format == GeneralFormat::Json && IsTenNodeNetworkText(ReadFileBytes(path, kMaxGeneralNetworkFileBytes, "network file"));
    // The last '.' or '/' decides, so "runs.v2/net" has no extension and "Net.JSON" gives ".json".
    const size_t dot = path.find_last_of("./");
    std::string extension = dot == std::string::npos || path[dot] == '/' ? "" : path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".json" && extension != "") {
        try {
            // A format's extension other than .json means a general network, so the answer is
            // false without reading the file; an unknown extension throws here and falls through
            // to the contents.
            FormatOfPath(path);
            return false;
        } catch (const Exception&) {
            // Not a general format's name: as before, the contents decide.
        }
    }
    // Read errors are not caught here; they reach the caller.
    return IsTenNodeNetworkText(ReadFileBytes(path, kMaxGeneralNetworkFileBytes, "network file"));
}

bool OpensAsGeneralNetwork(const std::string& path)
{
    try {
        // A non-JSON format's extension opens as a general network without reading; .json or an
        // unknown ending is decided by the contents.
        if (FormatOfPath(path) != GeneralFormat::Json) return true;
    } catch (const Exception&) {
        // No format's extension: the contents decide.
    }
    try {
        // A read failure or any other Exception gives false, leaving the file to the ten-node
        // reader.
        return IsVersionTwoJson(ReadFileBytes(path, kMaxGeneralNetworkFileBytes, "network file"));
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace velmira
