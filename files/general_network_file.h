// Reads a network of any size from a file in one of six formats (Velmira's
// JSON version 2, GraphML, GML, an edge list, CSV, Pajek) and writes it as
// JSON version 2. A reader returns a network whose links all join both ways,
// or raises GeneralNetworkFileError naming the file, the place in it and what
// is wrong; it never writes anything. A file written here reads back bit for
// bit, labels and positions included.
//
// Every format but JSON names a node by the file's own identifier (GraphML's
// node id, GML's id, an edge list's or CSV's columns, Pajek's vertex number)
// and keeps every other value the file gives an element as an attribute
// (files/network_table.h), "id", "label" and "name" included; the options
// below say which attributes set the rates. A node's label comes from
// GraphML's "label" or "name" data or yEd's node label, GML's "label" or
// "name", Pajek's vertex name. Positions come from Latitude/Longitude
// (geographic) or x/y in any letter case, and yEd's geometry.
//
// JSON version 2, the format Velmira writes:
//   {"format": "velmira-network", "version": 2,
//    "nodes": [{"id": "plant", "label": "Plant", "rate": 1e-4, "x": 0.5, "y": 1.0}, ...],
//    "links": [{"from": "plant", "to": "substation-a", "rate": 2e-4}, ...]}
// All four top-level keys are required. A node has an "id" (a text, or an
// integer that stands for its decimal text), an optional "label", an optional
// "rate", an optional "repair_rate" and an optional position ("x" and "y", or
// "longitude" and "latitude", both or neither, one kind in a file); a link
// has "from", "to" (ids, as for nodes), an optional "rate" and an optional
// "repair_rate". A repair rate is written only where it is above 0, so a
// network without repair is written as before it had any. Any other key is
// refused, so that a misspelt "rate" never becomes the default rate
// unnoticed. Places are named as in the document: "nodes[3]", "links[0]".
//
// GraphML (files/graphml_reader.h): the first top-level graph, each <data> an
// attribute by its key's attr.name, a key's <default> for elements without a
// value; yEd's graphics give labels and positions, other graphics are passed
// over. Refused: a duplicate node id, an edge naming an undeclared node,
// hyperedges, nested graphs and a document type declaration. Places are lines.
//
// GML (through igraph): places are "node 3" and "edge 5", counted from 1 in
// the file's order. An undirected link's ends come in the file's order of
// their nodes.
//
// Edge list (files/edge_list.h): one link a line, "FROM TO [RATE]" or
// networkx's "FROM TO {'rate': 2e-4, ...}", fields separated by white space;
// ids are any tokens without white space or "#". "#" starts a comment that
// runs to the end of the line; blank lines are skipped. Nodes are made as the
// links name them; a line "node ID RATE" gives a node a rate of its own and
// must come before the node's first link, so the word "node" cannot start a
// link line. Places are lines.
//
// CSV (files/csv_edge_list.h) and Pajek (files/pajek.h): see there.
//
// Directed graphs are read with each link joining both ways, and the
// network's notes say so; so do notes for self-loops left out and for what
// igraph warned about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/exception.h"
#include "graph/general_network.h"

namespace velmira {

enum class GeneralFormat { Json, GraphMl, Gml, EdgeList, Csv, Pajek };

// Where the rates of the elements come from. A node's rate: the value of
// node_mtbf_attribute as 1 / MTBF when one is named, else the value of
// node_rate_attribute; a link's the same, or, with link_rate_per_length,
// that rate times the link's length (from length_attribute when one is
// named, else from its ends' coordinates: great-circle kilometres between
// Latitude/Longitude in degrees, or the distance between x/y). An element
// without the value gets the default rate when the attribute is the default
// "rate" or the default was named (*_rate_given); otherwise it is an error.
struct GeneralReadOptions {
    double node_rate = 0.0;  // for a node the file gives no rate (0: it never fails)
    double link_rate = 0.0;  // for a link the file gives no rate, such as an edge list's two-field line
    bool node_rate_given = false;  // the defaults were named, so they fill any gap
    bool link_rate_given = false;
    std::string node_rate_attribute = "rate";  // the attribute holding a node's rate
    std::string link_rate_attribute = "rate";  // the same for links
    bool node_rate_attribute_given = false;    // named, so every node must have it (but for a given default)
    bool link_rate_attribute_given = false;
    std::string node_mtbf_attribute;  // "": none; else rate = 1 / its value
    std::string link_mtbf_attribute;
    double link_rate_per_length = -1.0;  // below 0: none
    std::string length_attribute;        // "": the length from the coordinates
    // Repair rates, by the rule of the MTBF: 1 / the value of the MTTR
    // attribute when one is named, where every element must have it unless
    // the default was named; else the default (JSON: unless the element has
    // a "repair_rate" of its own).
    double node_repair_rate = 0.0;  // 0: it is never repaired
    double link_repair_rate = 0.0;
    bool node_repair_rate_given = false;
    bool link_repair_rate_given = false;
    std::string node_mttr_attribute;  // "": none; else repair rate = 1 / its value
    std::string link_mttr_attribute;
};

class GeneralNetworkFileError : public CategoryError<ErrorCategory::Input> {
public:
    using CategoryError::CategoryError;
    // "The network file 'name' " + what: every message names its file first.
    static GeneralNetworkFileError In(const std::string& name, const std::string& what);
};

// A file is read into memory whole and a parse takes a few times its size, so
// the limit bounds the memory a wrong file (a disk image, a log) can claim.
// 512 MiB still holds millions of links in any of the formats (an edge list
// line of two long ids and a rate takes some 40 bytes, a GraphML edge 100).
constexpr int64_t kMaxGeneralNetworkFileBytes = int64_t(512) << 20;

// The format a file's extension names, in any letter case: .json (JSON
// version 2), .graphml and .xml (GraphML), .gml (GML), .edges, .edgelist, .el
// and .txt (edge list), .csv and .tsv (CSV), .net and .paj (Pajek). Any other
// extension raises GeneralNetworkFileError listing these.
GeneralFormat FormatOfPath(const std::string& path);

// The format of a name as --format takes it: json, graphml, gml, edgelist,
// csv, pajek, in any letter case; std::nullopt for any other.
std::optional<GeneralFormat> FormatNamed(const std::string& name);
const char* FormatNames();  // "json, graphml, gml, edgelist, csv and pajek", for messages

// ReadGeneralNetworkFile in the format given, whatever the file's extension.
GeneralNetwork ReadGeneralNetworkFileAs(const std::string& path, GeneralFormat format,
                                        const GeneralReadOptions& options);
GeneralNetwork ReadGeneralNetworkFileAs(const std::string& path, GeneralFormat format,
                                        const GeneralReadOptions& options, int64_t max_bytes);

// Reads a regular file of at most kMaxGeneralNetworkFileBytes (max_bytes in
// the second form, for tests of the limit) in the format of its extension.
GeneralNetwork ReadGeneralNetworkFile(const std::string& path, const GeneralReadOptions& options);
GeneralNetwork ReadGeneralNetworkFile(const std::string& path, const GeneralReadOptions& options, int64_t max_bytes);

// The same from bytes already read; name only labels the messages. Raises a
// plain Exception for default rates or repair rates in options that are
// negative or not finite.
GeneralNetwork ParseGeneralNetwork(std::string_view bytes, GeneralFormat format, const GeneralReadOptions& options,
                                   const std::string& name);

// The JSON version 2 text of the network, every number with 17 significant
// digits and "." whatever the locale. Raises GeneralNetworkFileError, path
// naming the file, for what the format cannot hold: a directed link, a rate or
// position that is not finite, a repair rate below 0 or not finite, an id that
// is not UTF-8, a link to no node.
std::string GeneralNetworkJson(const GeneralNetwork& network, const std::string& path);

// Writes GeneralNetworkJson to path through ReplaceFile, so that path holds the
// old file or the whole new one; path must end in .json.
void WriteGeneralNetworkFile(const std::string& path, const GeneralNetwork& network);

// Whether the bytes are a ten-node network file (files/network_file.h), which
// ReadNetworkFile reads: a JSON object without "format" that has any of the
// fields connectivity, node_rates and link_rate, so that a broken one still
// goes to the reader that explains what is wrong with it.
bool IsTenNodeNetworkText(std::string_view bytes);

// Whether the file is a ten-node network file, which keeps its meaning
// wherever a network is opened: by its contents, unless format or the file's
// extension names a format of general networks. Throws the reader's error for
// a file that cannot be read.
bool IsTenNodeNetworkFile(const std::string& path, std::optional<GeneralFormat> format = std::nullopt);

// Whether the window opens the file as a general network rather than into its
// ten-node grids: its extension names a format of general networks other than
// JSON, or it is a JSON object with a "format" field (version 2). Any other
// file, one that cannot be read included, is the ten-node reader's to open or
// to explain.
bool OpensAsGeneralNetwork(const std::string& path);

}  // namespace velmira
