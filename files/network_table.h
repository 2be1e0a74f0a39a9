// What a reader found in a network file before Velmira's rules make a network
// of it: the nodes by the file's own identifiers, their labels, the links, and
// every attribute the file gives an element, as the text it writes. Finish
// applies the rules of GeneralReadOptions (rates from an attribute, from an
// MTBF or from a length; repair rates from an MTTR; positions from
// coordinates) and gives the network, or raises GeneralNetworkFileError naming
// the file, the element and what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/general_network_file.h"
#include "graph/general_network.h"

namespace velmira {

// How messages name a place in the file: "line 7" for the formats of lines,
// "node 3" and "edge 5" (counted from 1 in the file's order) for GML.
struct PlaceWords {
    const char* node = "line";
    const char* link = "line";
};

class NetworkTable {
public:
    NetworkTable(const std::string& name, PlaceWords words) : name_(name), words_(words) {}

    // Throws GeneralNetworkFileError for an empty id or one used before.
    int32_t AddNode(const std::string& id, int64_t place);
    // The node with this id, made at place when the file names it first here.
    int32_t NodeFor(const std::string& id, int64_t place);
    // The index of the node with this id, or -1.
    int32_t Find(const std::string& id) const;
    // The link's row, or -1 for a link from a node to itself, left out with one
    // note that counts them.
    int64_t AddLink(int32_t from, int32_t to, int64_t place);
    // Throws for an end the file never declares.
    int64_t AddLink(const std::string& from, const std::string& to, int64_t place);

    void SetLabel(int32_t node, std::string label);
    // An attribute's value as the file writes it; "" is no value. Names are
    // kept as written; Latitude, Longitude, x and y match in any letter case.
    void SetNodeAttribute(int32_t node, const std::string& attribute, std::string value);
    void SetLinkAttribute(int64_t link, const std::string& attribute, std::string value);
    // The value of every node (link) without one of its own, such as a
    // GraphML key's default: kept once, not once an element.
    void SetNodeFallback(const std::string& attribute, std::string value);
    void SetLinkFallback(const std::string& attribute, std::string value);
    void Note(const std::string& note) { notes_.push_back(note); }

    int32_t NodeCount() const { return static_cast<int32_t>(nodes_.size()); }
    int64_t LinkCount() const { return static_cast<int64_t>(links_.size()); }
    std::string NodePlace(int32_t node) const;
    std::string LinkPlace(int64_t link) const;
    [[noreturn]] void Fail(const std::string& place, const std::string& what) const;

    // The network, with every rate set by the options' rules and a note for
    // each kind of element saying which rule set how many rates.
    GeneralNetwork Finish(const GeneralReadOptions& options) &&;

    // Columns of one kind of element: each a text per element, "" where
    // absent. Setting a value takes the same time however many columns there
    // are, so that an element of thousands of attributes reads in linear time.
    struct Column {
        std::vector<std::string> values;
        std::string fallback;  // for an element without a value of its own; "": none
        // The element's text, or nullptr where it has none.
        const std::string* At(size_t element) const;
    };
    struct Columns {
        std::vector<std::string> names;
        std::vector<Column> columns;
        std::unordered_map<std::string, size_t> column_of;  // by name
        const Column* Find(const std::string& name, bool any_case = false) const;
        Column& Named(const std::string& name);
        void Set(size_t element, const std::string& name, std::string value);
    };

private:
    struct Node {
        std::string id;
        std::string label;
        int64_t place;
    };
    struct Link {
        int32_t from;
        int32_t to;
        int64_t place;
    };

    const std::string& name_;
    PlaceWords words_;
    std::vector<Node> nodes_;
    std::vector<Link> links_;
    std::unordered_map<std::string, int32_t> index_;
    Columns node_columns_;
    Columns link_columns_;
    std::vector<std::string> notes_;
    int64_t self_loops_ = 0;
    size_t self_loop_note_ = 0;

    friend class TableResolver;
};

}  // namespace velmira
