/*
 * Reads and writes a general network as JSON version 2: one object with format, version, nodes and
 * links. ParseGeneralJson parses the bytes. JsonReader then checks the header, reads every node
 * before any link into a GeneralNetworkBuilder, and turns each wrong value into a
 * GeneralNetworkFileError naming the file and the element. JsonWriter builds the text by hand, one
 * element per line, and refuses what the format cannot hold: non-UTF-8 ids, non-finite numbers and
 * one-way links. IsVersionTwoJson and IsTenNodeJson tell the two JSON formats apart with tests
 * matching CheckHeader's.
 */
#include "files/general_json.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/printable_text.h"
#include "files/json_document.h"
#include "files/json_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

using nlohmann::json;

// The writer puts the format's name and version first, and CheckHeader requires exactly these. The
// two examples appear only in error messages.
constexpr const char* kFormatName = "velmira-network";
constexpr int kVersion = 2;
constexpr const char* kNodeExample = "{\"id\": \"plant\", \"rate\": 1e-4}";
constexpr const char* kLinkExample = "{\"from\": \"plant\", \"to\": \"substation-a\", \"rate\": 2e-4}";

// Names an element the way the error messages do: Indexed("links", 2) gives "links[2]".
std::string Indexed(const char* array, size_t index) { return std::string(array) + "[" + std::to_string(index) + "]"; }

class JsonReader {
public:
    JsonReader(const GeneralReadOptions& options, const std::string& name) : options_(options), name_(name) {}

    // Both arrays are found before any element is read, so a missing links is reported ahead of
    // any error in the nodes.
    GeneralNetwork Read(const json& root)
    {
        CheckHeader(root);
        const json& nodes = Array(root, "nodes", kNodeExample);
        const json& links = Array(root, "links", kLinkExample);
        for (size_t i = 0; i < nodes.size(); ++i) ReadNode(nodes[i], Indexed("nodes", i));
        for (size_t i = 0; i < links.size(); ++i) ReadLink(links[i], Indexed("links", i));
        GeneralNetwork network = builder_.Finish();
        // A network with no positioned node is taken to lie on the plane.
        network.coordinates = positions_.value_or(Coordinates::Plane);
        return network;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw GeneralNetworkFileError::In(name_, what); }

    void CheckHeader(const json& root) const
    {
        if (!root.is_object())
            Fail(std::string("must hold one JSON object: {\"format\": \"") + kFormatName +
                 "\", \"version\": 2, \"nodes\": [...], \"links\": [...]}");
        // An object without format but with a ten-node key gets a message naming that format. This
        // is the same test IsTenNodeJson makes.
        if (!root.contains("format") &&
            (root.contains("connectivity") || root.contains("node_rates") || root.contains("link_rate")))
            Fail(
                "holds a ten-node network (connectivity, node_rates, link_rate), not a general one; "
                "it is read as a ten-node network file");
        const auto format = root.find("format");
        if (format == root.end())
            Fail(std::string("has no \"format\"; a general network file begins {\"format\": \"") + kFormatName +
                 "\", \"version\": 2, ...}");
        // Comparing the value with the name is also false for any value that is not a text, so a
        // number here is refused and shown in the message.
        if (*format != kFormatName)
            Fail("has the format " + ShownJson(*format) + "; Velmira reads \"" + kFormatName + "\"");
        const auto version = root.find("version");
        if (version == root.end()) Fail("has no \"version\"; this Velmira reads version 2");
        // The version must be a JSON integer; 2.0 parses as a floating-point number and is refused
        // just like 3.
        if (!version->is_number_integer() || *version != kVersion)
            Fail("has the version " + ShownJson(*version) + "; this Velmira reads version 2 only");
        // Unknown keys are checked after the required ones, so a missing format is reported before
        // a misspelled key.
        OnlyKeys(root, "at the top level", {"format", "version", "nodes", "links"}, "format, version, nodes and links");
    }

    const json& Array(const json& root, const char* key, const char* example) const
    {
        const auto it = root.find(key);
        if (it == root.end())
            Fail(std::string("has no \"") + key + "\"; it must be an array such as [" + example + "]");
        if (!it->is_array())
            Fail(std::string("has \"") + key + "\": " + ShownJson(*it) + "; it must be an array such as [" + example + "]");
        return *it;
    }

    // Fails on the first key of the object that is not in allowed. listed is the same set, written
    // out for the message.
    void OnlyKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed,
                  const char* listed) const
    {
        for (const auto& item : object.items()) {
            bool known = false;
            for (const char* key : allowed) known = known || item.key() == key;
            if (!known) Fail("has the unknown key \"" + ShortText(item.key()) + "\" " + where + "; allowed are " + listed);
        }
    }

    void CheckObject(const json& value, const std::string& where, const char* example) const
    {
        if (!value.is_object()) Fail("has " + where + " = " + ShownJson(value) + ", not an object such as " + example);
    }

    // A text, or an integer standing for its decimal text, as tools that number their nodes write.
    std::string Id(const json& element, const char* key, const std::string& where) const
    {
        const auto it = element.find(key);
        if (it == element.end()) Fail("has no \"" + std::string(key) + "\" in " + where);
        if (it->is_string()) return it->get<std::string>();
        // Unsigned is tested before integer because nlohmann counts both as integers; this way a
        // value above the int64_t range keeps its digits.
        if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
        if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
        // Any other JSON type, 3.0 included, ends here. Fail throws, so no value is returned.
        Fail("has " + where + "." + key + " = " + ShownJson(*it) + "; an id is a text or an integer");
    }

    // A missing key gives absent, which callers take from the read options. A present key must be
    // a JSON number, integer or not; true and null are refused.
    double Number(const json& element, const char* key, const std::string& where, double absent) const
    {
        const auto it = element.find(key);
        if (it == element.end()) return absent;
        if (!it->is_number()) Fail("has " + where + "." + key + " = " + ShownJson(*it) + ", not a number");
        return it->get<double>();
    }

    void ReadNode(const json& node, const std::string& where)
    {
        CheckObject(node, where, kNodeExample);
        OnlyKeys(node, "in " + where, {"id", "label", "rate", "repair_rate", "x", "y", "longitude", "latitude"},
                 "id, label, rate, x and y (or longitude and latitude), and repair_rate");
        const std::string id = Id(node, "id", where);
        // The rate and repair rate fall back to the options' node defaults when the object leaves
        // them out.
        const int32_t index = builder_.AddNode(id, Number(node, "rate", where, options_.node_rate), where);
        builder_.SetNodeRepairRate(index, Number(node, "repair_rate", where, options_.node_repair_rate), where);
        if (const auto label = node.find("label"); label != node.end()) {
            if (!label->is_string()) Fail("has " + where + ".label = " + ShownJson(*label) + "; a label is a text");
            builder_.SetLabel(index, label->get<std::string>());
        }
        // Either key of a pair counts, so a lone x still reaches Position and is refused there for
        // lacking y.
        const bool plane = node.contains("x") || node.contains("y");
        const bool geographic = node.contains("longitude") || node.contains("latitude");
        if (plane && geographic)
            Fail("has " + where + " with both x/y and longitude/latitude; a position is one or the other");
        if (plane) Position(node, where, "x", "y", index, Coordinates::Plane);
        if (geographic) Position(node, where, "longitude", "latitude", index, Coordinates::Geographic);
    }

    // Checks that both keys of the pair are present and that every positioned node uses the same
    // kind, then records the kind and sets the position. Nodes without a position may sit between
    // positioned ones.
    void Position(const json& node, const std::string& where, const char* across, const char* up, int32_t index,
                  Coordinates kind)
    {
        const bool x = node.contains(across);
        if (x != node.contains(up))
            Fail("has " + where + " with \"" + (x ? across : up) + "\" but no \"" + (x ? up : across) +
                 "\"; a position needs both or neither");
        // Example: nodes[0] with x and y sets positions_ to Plane, so a later node with longitude
        // and latitude is refused.
        if (positions_ && *positions_ != kind)
            Fail("has " + where + " placed by " + (kind == Coordinates::Plane ? "x and y" : "longitude and latitude") +
                 ", and nodes before it by " + (kind == Coordinates::Plane ? "longitude and latitude" : "x and y") +
                 "; the nodes of one network are placed one way");
        positions_ = kind;
        // x is read before the call so that a wrong x is reported before a wrong y, whatever order
        // the arguments are evaluated in.
        const double at_x = Number(node, across, where, 0.0);
        builder_.SetPosition(index, at_x, Number(node, up, where, 0.0));
    }

    void ReadLink(const json& link, const std::string& where)
    {
        CheckObject(link, where, kLinkExample);
        OnlyKeys(link, "in " + where, {"from", "to", "rate", "repair_rate"},
                 "from, to, rate and repair_rate (links join both ways)");
        const std::string from = Id(link, "from", where);
        const std::string to = Id(link, "to", where);
        // Missing rates take the options' link defaults, and the ends go to the builder by id.
        const int64_t index = builder_.AddLink(from, to, Number(link, "rate", where, options_.link_rate), where);
        builder_.SetLinkRepairRate(index, Number(link, "repair_rate", where, options_.link_repair_rate), where);
    }

    // These are references, so the reader must not outlive the options and name it was given;
    // ParseGeneralJson uses it only within its own call.
    const GeneralReadOptions& options_;
    const std::string& name_;
    GeneralNetworkBuilder builder_;
    std::optional<Coordinates> positions_;
};

class JsonWriter {
public:
    JsonWriter(const GeneralNetwork& network, const std::string& path) : network_(network), path_(path) {}

    // Writes format and version first, then each element on its own line, indented by four spaces.
    // An empty array is written as [] on the same line as its key.
    std::string Text() const
    {
        std::string text = std::string("{\n  \"format\": \"") + kFormatName +
                           "\",\n  \"version\": " + std::to_string(kVersion) + ",\n  \"nodes\": [";
        for (size_t i = 0; i < network_.nodes.size(); ++i) text += (i ? ",\n    " : "\n    ") + NodeText(i);
        text += network_.nodes.empty() ? "],\n  \"links\": [" : "\n  ],\n  \"links\": [";
        for (size_t i = 0; i < network_.links.size(); ++i) text += (i ? ",\n    " : "\n    ") + LinkText(i);
        text += network_.links.empty() ? "]\n}\n" : "\n  ]\n}\n";
        return text;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw GeneralNetworkFileError::In(path_, "cannot be written as JSON version 2: " + what);
    }

    // nlohmann::json's dump throws when the text is not valid UTF-8; that exception becomes a
    // message naming where.
    std::string Quoted(const std::string& id, const std::string& where) const
    {
        try {
            return json(id).dump();
        } catch (const json::exception&) {
            Fail(where + " has an id or a label that is not UTF-8 text; the format holds UTF-8 only");
        }
    }

    std::string Finite(double value, const std::string& what) const
    {
        // JSON has no spelling for inf or nan, so such values are refused rather than written.
        if (!std::isfinite(value))
            Fail(what + " is " + FormatRoundTrip(value) + "; the format holds finite numbers only");
        return JsonNumber(value);
    }

    // Only a repair rate above 0 is written, so that a network without repair
    // is written as it was before elements had repair rates.
    std::string RepairRate(double repair_rate, const std::string& where) const
    {
        if (repair_rate == 0.0) return std::string();
        // NaN fails the > test, so it is refused along with negatives and infinities. -0.0 equals
        // 0.0 and is left out like 0.
        if (!(repair_rate > 0.0) || !std::isfinite(repair_rate))
            Fail("the repair rate of " + where + " is " + FormatRoundTrip(repair_rate) +
                 "; the format holds finite numbers of 0 or more");
        return ", \"repair_rate\": " + JsonNumber(repair_rate);
    }

    std::string NodeText(size_t i) const
    {
        const GeneralNode& node = network_.nodes[i];
        const std::string where = Indexed("nodes", i);
        std::string text = "{\"id\": " + Quoted(node.id, where);
        if (!node.label.empty()) text += ", \"label\": " + Quoted(node.label, where);
        text += ", \"rate\": " + Finite(node.rate, "the rate of " + where);
        text += RepairRate(node.repair_rate, where);
        if (node.x.has_value() != node.y.has_value()) Fail(where + " has only one of the coordinates x and y");
        // The network's single coordinate kind picks the key names for every node, which matches
        // the reader's rule that all nodes are placed one way.
        const bool geographic = network_.coordinates == Coordinates::Geographic;
        if (node.x) {
            text += std::string(geographic ? ", \"longitude\": " : ", \"x\": ") + Finite(*node.x, "x of " + where);
            text += std::string(geographic ? ", \"latitude\": " : ", \"y\": ") + Finite(*node.y, "y of " + where);
        }
        return text + "}";
    }

    // Turns a node index into that node's id, since the file names a link's ends by id. An index
    // outside the nodes is refused, and an id that is not UTF-8 is reported against the node
    // rather than the link.
    std::string End(int32_t node, const std::string& where) const
    {
        if (node < 0 || size_t(node) >= network_.nodes.size())
            Fail(where + " names the node " + std::to_string(node) + ", and the network has " +
                 std::to_string(network_.nodes.size()) + " nodes");
        return Quoted(network_.nodes[size_t(node)].id, Indexed("nodes", size_t(node)));
    }

    std::string LinkText(size_t i) const
    {
        const GeneralLink& link = network_.links[i];
        const std::string where = Indexed("links", i);
        // Directed links are refused because every link written here is read back as joining both
        // ways.
        if (link.directed) Fail(where + " joins one way only; the format's links join both ways");
        std::string text = "{\"from\": " + End(link.from, where);
        text += ", \"to\": " + End(link.to, where);
        text += ", \"rate\": " + Finite(link.rate, "the rate of " + where);
        return text + RepairRate(link.repair_rate, where) + "}";
    }

    const GeneralNetwork& network_;
    const std::string& path_;
};

}  // namespace

// Errors from the JSON parser are rethrown as GeneralNetworkFileError naming the file, the same
// type the reader throws.
GeneralNetwork ParseGeneralJson(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    json root;
    try {
        root = ParseJsonDocument(bytes);
    } catch (const JsonDocumentError& e) {
        throw GeneralNetworkFileError::In(name, e.what());
    }
    return JsonReader(options, name).Read(root);
}

std::string GeneralJsonText(const GeneralNetwork& network, const std::string& path)
{
    return JsonWriter(network, path).Text();
}

// Parses without exceptions, so text that is not JSON gives a discarded value, which is no object,
// and the answer is false. Only the presence of format is tested, so a wrong format or version
// still reaches ParseGeneralJson and gets its own message.
bool IsVersionTwoJson(std::string_view bytes)
{
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return root.is_object() && root.contains("format");
}

// Makes the same test as CheckHeader's ten-node check, so any file this accepts is one that
// ParseGeneralJson refuses as a ten-node network.
bool IsTenNodeJson(std::string_view bytes)
{
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return root.is_object() && !root.contains("format") &&
           (root.contains("connectivity") || root.contains("node_rates") || root.contains("link_rate"));
}

}  // namespace velmira
