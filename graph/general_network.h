// A network of any size: nodes with string ids, links between them, each node
// and each link with a failure rate of its own (0: it never fails) and a
// repair rate (0: it is never repaired), plus the notes a reader made while
// building it. Plain values, no I/O: the readers in files/ build one through
// GeneralNetworkBuilder, which refuses what cannot be analysed with a message
// naming the place ("line 7", "link 12") it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace velmira {

struct GeneralNode {
    std::string id;
    double rate = 0.0;
    std::optional<double> x;  // a position for pictures, when the file gives one
    std::optional<double> y;
    std::string label;  // the name the file gives, "" for none; not unique
    double repair_rate = 0.0;  // 0: once failed, it stays failed
};

// A link joins from and to (indices into nodes) both ways, unless directed:
// then only from -> to. Directed links exist for the ten-node networks, whose
// matrix may list an arc one way only; the readers of files make none.
struct GeneralLink {
    int32_t from = 0;
    int32_t to = 0;
    double rate = 0.0;
    bool directed = false;
    double repair_rate = 0.0;  // 0: once failed, it stays failed
};

// What the nodes' positions are: x and y in the file's units, or longitude
// (x) and latitude (y) in degrees.
enum class Coordinates { Plane, Geographic };

struct GeneralNetwork {
    Coordinates coordinates = Coordinates::Plane;
    std::vector<GeneralNode> nodes;
    std::vector<GeneralLink> links;  // parallel links allowed, no self-loops
    std::vector<std::string> notes;  // what a reader passed over, for the user
    std::vector<std::string> rate_rules;  // which rule of reading set how many rates, for the user

    // The index of the node with this id, or -1.
    int32_t FindNode(std::string_view id) const;
    bool HasDirectedLinks() const;
};

class GeneralNetworkBuilder {
public:
    // Throws Exception for a duplicate id, an empty id, or a rate below 0 or
    // not finite; where names the place in the file, e.g. "line 3".
    int32_t AddNode(const std::string& id, double rate, const std::string& where);
    // Adds the node when missing (with default_rate) and returns its index.
    int32_t NodeFor(const std::string& id, double default_rate, const std::string& where);
    // Throws for an unknown end or a bad rate. Returns the link's index, or -1
    // for a self-loop, which is left out with a note.
    int64_t AddLink(const std::string& from, const std::string& to, double rate, const std::string& where,
                    bool directed = false);
    int64_t AddLink(int32_t from, int32_t to, double rate, const std::string& where, bool directed = false);
    // Throw Exception for a repair rate below 0 or not finite; a link of -1
    // (one left out) is passed over.
    void SetNodeRepairRate(int32_t node, double repair_rate, const std::string& where);
    void SetLinkRepairRate(int64_t link, double repair_rate, const std::string& where);
    void SetPosition(int32_t node, double x, double y);
    void SetLabel(int32_t node, const std::string& label);
    // The index of the node with this id, or -1; in constant time, unlike FindNode.
    int32_t Find(const std::string& id) const;
    void Note(const std::string& note) { network_.notes.push_back(note); }
    int32_t NodeCount() const { return static_cast<int32_t>(network_.nodes.size()); }

    GeneralNetwork Finish() { return std::move(network_); }

private:
    GeneralNetwork network_;
    std::unordered_map<std::string, int32_t> index_;
    int64_t self_loops_ = 0;
    std::string first_self_loop_;
};

// Throws Exception unless rate is finite and >= 0; what and where name it.
void CheckFailureRate(double rate, const std::string& what, const std::string& where);
void CheckRepairRate(double repair_rate, const std::string& what, const std::string& where);

// A 64-bit digest of everything that decides a run's trials (ids, rates and
// links, in their order), so that parts of one run can tell they were run on
// the same network. Positions and notes do not count.
uint64_t Fingerprint(const GeneralNetwork& network);

// "label (id)", or the id alone where the node has no label of its own: how
// every output names a node.
std::string DisplayName(const GeneralNode& node);
std::string DisplayName(const std::string& id, const std::string& label);
// The same as a message quotes it: each part cut short, controls escaped (core/printable_text.h).
std::string ShortDisplayName(const GeneralNode& node);

// "node 'id'": how a refusal names a node, and "node 'a' and node 'b'" a pair.
std::string RefusalName(const GeneralNetwork& network, int32_t node);
std::string RefusalPair(const GeneralNetwork& network, int32_t start, int32_t end);

// The index of the node whose id is text, else of the one node whose label it
// is; an Exception naming which end (role is "start" or "end") is missing and
// what the network holds, or the ids of the nodes that share the label.
int32_t RequireNode(const GeneralNetwork& network, const std::string& id, const std::string& role);

}  // namespace velmira
