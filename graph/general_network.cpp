/*
 * Finds nodes, checks rates, builds a network node by node and link by link, hashes it into a
 * fingerprint, and words node names for messages. The builder keeps index_, a map from id to node
 * number, alongside network_. AddLink by ids and NodeFor resolve names through it, so nodes must
 * exist before links name them. Links from a node to itself are dropped, with a single note that
 * counts them. The fingerprint follows nodes and links in their stored order, so the same network
 * listed in another order hashes differently.
 */
#include "graph/general_network.h"

#include <algorithm>

#include <cmath>

#include "core/exception.h"
#include "core/printable_text.h"
#include "text/number_grammar.h"

namespace velmira {

int32_t GeneralNetwork::FindNode(std::string_view id) const
{
    // Linear scan that returns the first node whose id matches, or -1 when none does.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

bool GeneralNetwork::HasDirectedLinks() const
{
    for (const GeneralLink& link : links)
        if (link.directed) return true;
    return false;
}

void CheckFailureRate(double rate, const std::string& what, const std::string& where)
{
    // isfinite rejects infinities and NaN, and 0 is allowed.
    if (std::isfinite(rate) && rate >= 0.0) return;
    throw Exception(where + ": " + what + " has the failure rate " + FormatRoundTrip(rate) +
                    "; allowed are finite numbers of 0 or more (0: it never fails)");
}

void CheckRepairRate(double repair_rate, const std::string& what, const std::string& where)
{
    if (std::isfinite(repair_rate) && repair_rate >= 0.0) return;
    throw Exception(where + ": " + what + " has the repair rate " + FormatRoundTrip(repair_rate) +
                    "; allowed are finite numbers of 0 or more (0: it is never repaired)");
}

int32_t GeneralNetworkBuilder::AddNode(const std::string& id, double rate, const std::string& where)
{
    if (id.empty()) throw Exception(where + ": a node has an empty id; every node needs one");
    CheckFailureRate(rate, "node '" + ShortText(id) + "'", where);
    // The new node's number is the count before the push, so the third node gets 2. On a duplicate
    // nothing is inserted and the throw comes before network_ changes.
    const auto [it, added] = index_.emplace(id, NodeCount());
    if (!added) throw Exception(where + ": the node id '" + ShortText(id) + "' is used twice; ids must be unique");
    network_.nodes.push_back(GeneralNode{id, rate, std::nullopt, std::nullopt, std::string()});
    return it->second;
}

int32_t GeneralNetworkBuilder::NodeFor(const std::string& id, double default_rate, const std::string& where)
{
    const auto it = index_.find(id);
    // default_rate is used only for an id not seen before; an existing node keeps its own rate.
    return it != index_.end() ? it->second : AddNode(id, default_rate, where);
}

int64_t GeneralNetworkBuilder::AddLink(const std::string& from, const std::string& to, double rate,
                                       const std::string& where, bool directed)
{
    const auto a = index_.find(from);
    const auto b = index_.find(to);
    // Names the from node when both are unknown.
    if (a == index_.end() || b == index_.end())
        throw Exception(where + ": the link " + ShortText(from) + " - " + ShortText(to) + " names the node '" +
                        ShortText(a == index_.end() ? from : to) + "', which the network does not have");
    return AddLink(a->second, b->second, rate, where, directed);
}

int64_t GeneralNetworkBuilder::AddLink(int32_t from, int32_t to, double rate, const std::string& where,
                                       bool directed)
{
    // at() throws on a bad number before any check or change.
    const std::string& a = network_.nodes.at(static_cast<size_t>(from)).id;
    const std::string& b = network_.nodes.at(static_cast<size_t>(to)).id;
    CheckFailureRate(rate, "the link " + ShortText(a) + " - " + ShortText(b), where);
    if (from == to) {
        // A link from a node to itself joins nothing new; it is left out, and said once.
        if (self_loops_++ == 0) {
            first_self_loop_ = where + " (node '" + ShortText(a) + "')";
            network_.notes.push_back("left out a link from a node to itself at " + first_self_loop_);
        } else {
            network_.notes.back() = "left out " + std::to_string(self_loops_) +
                                    " links from a node to itself, the first at " + first_self_loop_;
        }
        // The -1 tells callers that no link was added, and SetLinkRepairRate ignores it.
        return -1;
    }
    network_.links.push_back(GeneralLink{from, to, rate, directed});
    return static_cast<int64_t>(network_.links.size()) - 1;
}

void GeneralNetworkBuilder::SetNodeRepairRate(int32_t node, double repair_rate, const std::string& where)
{
    GeneralNode& n = network_.nodes.at(static_cast<size_t>(node));
    CheckRepairRate(repair_rate, "node '" + ShortText(n.id) + "'", where);
    n.repair_rate = repair_rate;
}

void GeneralNetworkBuilder::SetLinkRepairRate(int64_t link, double repair_rate, const std::string& where)
{
    if (link < 0) return;
    GeneralLink& l = network_.links.at(static_cast<size_t>(link));
    CheckRepairRate(repair_rate, "the link " + ShortText(network_.nodes[size_t(l.from)].id) + " - " +
                                     ShortText(network_.nodes[size_t(l.to)].id), where);
    l.repair_rate = repair_rate;
}

void GeneralNetworkBuilder::SetPosition(int32_t node, double x, double y)
{
    GeneralNode& n = network_.nodes.at(static_cast<size_t>(node));
    n.x = x;
    n.y = y;
}

void GeneralNetworkBuilder::SetLabel(int32_t node, const std::string& label)
{
    network_.nodes.at(static_cast<size_t>(node)).label = label;
}

int32_t GeneralNetworkBuilder::Find(const std::string& id) const
{
    const auto it = index_.find(id);
    return it != index_.end() ? it->second : -1;
}

namespace {

// FNV-1a, 64 bits: no cryptography is needed to tell two networks apart by accident.
class Digest {
public:
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
    }
    template <typename T>
    void Add(T value)
    {
        // Hashes the object's bytes, so a double counts by its bit pattern and each int32_t field
        // by its four bytes.
        Add(&value, sizeof value);
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t Fingerprint(const GeneralNetwork& network)
{
    Digest digest;
    // Counts and lengths go in before the contents, so ids "ab","c" and "a","bc" hash differently.
    digest.Add(static_cast<uint64_t>(network.nodes.size()));
    for (const GeneralNode& node : network.nodes) {
        digest.Add(static_cast<uint64_t>(node.id.size()));
        digest.Add(node.id.data(), node.id.size());
        digest.Add(node.rate);
    }
    digest.Add(static_cast<uint64_t>(network.links.size()));
    for (const GeneralLink& link : network.links) {
        digest.Add(link.from);
        digest.Add(link.to);
        digest.Add(link.rate);
        digest.Add(static_cast<uint8_t>(link.directed));
    }
    // Repair rates only where one is set: a network without repair keeps the
    // fingerprint it had before elements could be repaired.
    const auto repaired = [](const auto& element) { return element.repair_rate > 0.0; };
    // Any positive repair rate anywhere brings in every element's repair rate, zeros included.
    if (std::any_of(network.nodes.begin(), network.nodes.end(), repaired) ||
        std::any_of(network.links.begin(), network.links.end(), repaired)) {
        for (const GeneralNode& node : network.nodes) digest.Add(node.repair_rate);
        for (const GeneralLink& link : network.links) digest.Add(link.repair_rate);
    }
    return digest.Value();
}

std::string DisplayName(const GeneralNode& node) { return DisplayName(node.id, node.label); }

std::string DisplayName(const std::string& id, const std::string& label)
{
    // Example: label "Pump" on id "p1" gives "Pump (p1)". No label, or a label equal to the id,
    // gives just the id.
    return label.empty() || label == id ? id : label + " (" + id + ")";
}

namespace {

// The command line's option that names nodes of the role: --start, --terminals.
std::string OptionOf(const std::string& role)
{
    // "terminal" and "consumer" take a plural option, so "terminal" becomes "--terminals" and
    // "start" stays "--start".
    return "--" + role + (role == "terminal" || role == "consumer" ? "s" : "");
}

}  // namespace

std::string ShortDisplayName(const GeneralNode& node)
{
    // Same shape as DisplayName, but each part is shortened by ShortText.
    return node.label.empty() || node.label == node.id ? ShortText(node.id)
                                                         : ShortText(node.label) + " (" + ShortText(node.id) + ")";
}

int32_t RequireNode(const GeneralNetwork& network, const std::string& id, const std::string& role)
{
    if (id.empty())
        throw Exception("no " + role + " node is given; name one of the network's nodes by its id or label with " +
                            OptionOf(role),
                        ErrorCategory::Usage);
    const int32_t index = network.FindNode(id);
    // An id match wins over any label, and a label is only taken when exactly one node carries it.
    if (index >= 0) return index;
    std::vector<int32_t> labelled;
    for (size_t i = 0; i < network.nodes.size(); ++i)
        if (network.nodes[i].label == id) labelled.push_back(static_cast<int32_t>(i));
    if (labelled.size() == 1) return labelled[0];
    if (labelled.size() > 1) {
        std::string ids;
        // Lists at most eight of the ids, then ", ..." when there are more.
        for (size_t i = 0; i < labelled.size() && i < 8; ++i)
            ids += (i ? ", " : "") + ShortText(network.nodes[size_t(labelled[i])].id);
        if (labelled.size() > 8) ids += ", ...";
        throw Exception("the " + role + " node '" + ShortText(id) + "' is no node's id, and " +
                            std::to_string(labelled.size()) + " nodes carry it as their label (ids " + ids +
                            "); name the one meant by its id with " + OptionOf(role),
                        ErrorCategory::Usage);
    }
    std::string some;
    // Shows at most five nodes; an empty network reads "none".
    for (size_t i = 0; i < network.nodes.size() && i < 5; ++i)
        some += (i ? ", " : "") + ShortDisplayName(network.nodes[i]);
    if (network.nodes.size() > 5) some += ", ...";
    throw Exception("the " + role + " node '" + ShortText(id) +
                        "' is not in the network, neither as an id nor as a label; its " +
                        std::to_string(network.nodes.size()) + " nodes are " + (some.empty() ? "none" : some),
                    ErrorCategory::Usage);
}

std::string RefusalName(const GeneralNetwork& network, int32_t node)
{
    return "node '" + ShortText(network.nodes[static_cast<size_t>(node)].id) + "'";
}

std::string RefusalPair(const GeneralNetwork& network, int32_t start, int32_t end)
{
    return RefusalName(network, start) + " and " + RefusalName(network, end);
}

}  // namespace velmira
