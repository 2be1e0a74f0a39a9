/*
 * Collects the nodes, links and attribute texts a reader meets, then turns them into a
 * GeneralNetwork. Nodes are indexed by id. Each attribute is a Column holding one text per element
 * plus a fallback text, and the columns are kept in the order their names first appear. Finish
 * hands the table to TableResolver, which works in a fixed order: positions, node failure rates,
 * node repair rates, link failure rates (by attribute or by length, which may need positions),
 * then link repair rates. Errors throw GeneralNetworkFileError through Fail, naming the element's
 * place in the file; left-out self-loops and positions become notes instead.
 */
#include "files/network_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "core/printable_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// Compares byte by byte, ignoring case; the lambda takes unsigned char so that std::tolower never
// gets a negative char value.
bool SameInAnyCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

constexpr double kEarthRadiusKm = 6371.0088;  // the mean radius, IUGG
constexpr double kPi = 3.14159265358979323846;

// Haversine distance with longitudes before latitudes, in degrees. For example, (0, 0) to (0, 1)
// gives about 111.2 km.
double GreatCircleKm(double lon1, double lat1, double lon2, double lat2)
{
    const double to_radians = kPi / 180.0;
    const double dlat = (lat2 - lat1) * to_radians;
    const double dlon = (lon2 - lon1) * to_radians;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * to_radians) * std::cos(lat2 * to_radians) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Capping sqrt(a) at 1 keeps asin's argument in range when rounding pushes a just above 1 for
    // nearly opposite points.
    return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace

// An element past the stored texts, or with an empty text, takes the fallback. When the fallback
// is empty too, the result is nullptr, so an empty string never counts as a value. With values
// {"3", ""} and fallback "5", At(1) and At(7) both give "5".
const std::string* NetworkTable::Column::At(size_t element) const
{
    const std::string* text = element < values.size() ? &values[element] : nullptr;
    if (text == nullptr || text->empty()) text = &fallback;
    return text->empty() ? nullptr : text;
}

// An exact name wins. Otherwise, with any_case, the first name in first-seen order that matches
// ignoring case is returned.
const NetworkTable::Column* NetworkTable::Columns::Find(const std::string& name, bool any_case) const
{
    if (const auto it = column_of.find(name); it != column_of.end()) return &columns[it->second];
    if (any_case)
        for (size_t i = 0; i < names.size(); ++i)
            if (SameInAnyCase(names[i], name)) return &columns[i];
    return nullptr;
}

NetworkTable::Column& NetworkTable::Columns::Named(const std::string& name)
{
    // The would-be index is offered with the name, and a name and a column are appended only when
    // the name is new. This keeps column_of, names and columns in step. An existing name returns
    // its column unchanged.
    const auto [it, added] = column_of.emplace(name, names.size());
    if (added) {
        names.push_back(name);
        columns.emplace_back();
    }
    return columns[it->second];
}

void NetworkTable::Columns::Set(size_t element, const std::string& name, std::string value)
{
    std::vector<std::string>& texts = Named(name).values;
    // Elements set out of order leave empty texts in between, which At treats as having no value.
    if (texts.size() <= element) texts.resize(element + 1);
    texts[element] = std::move(value);
}

std::string NetworkTable::NodePlace(int32_t node) const
{
    return std::string(words_.node) + " " + std::to_string(nodes_.at(size_t(node)).place);
}

std::string NetworkTable::LinkPlace(int64_t link) const
{
    return std::string(words_.link) + " " + std::to_string(links_.at(size_t(link)).place);
}

void NetworkTable::Fail(const std::string& place, const std::string& what) const
{
    throw GeneralNetworkFileError::In(name_, "has an error at " + place + ": " + what);
}

// Indices are int32_t, with -1 meaning not found, which is why the node count is capped.
int32_t NetworkTable::AddNode(const std::string& id, int64_t place)
{
    const std::string where = std::string(words_.node) + " " + std::to_string(place);
    if (id.empty()) Fail(where, "a node has an empty id; every node needs one");
    if (nodes_.size() >= size_t(INT32_MAX)) Fail(where, "the file has more than 2147483646 nodes");
    // The new node's index is the current count, so it equals its position in nodes_ once pushed.
    // On a duplicate the map keeps the first node's index, which the message then names.
    const auto [it, added] = index_.emplace(id, NodeCount());
    if (!added)
        Fail(where, "the node id '" + ShortText(id) + "' is used twice (first at " + NodePlace(it->second) +
                        "); ids must be unique");
    nodes_.push_back(Node{id, std::string(), place});
    return it->second;
}

// Returns an existing node's index, or declares the node at place when its id is new.
int32_t NetworkTable::NodeFor(const std::string& id, int64_t place)
{
    const int32_t found = Find(id);
    return found >= 0 ? found : AddNode(id, place);
}

int32_t NetworkTable::Find(const std::string& id) const
{
    const auto it = index_.find(id);
    return it != index_.end() ? it->second : -1;
}

// Returns the new link's index, or -1 for a link from a node to itself; callers pass that -1 on to
// SetLinkAttribute.
int64_t NetworkTable::AddLink(int32_t from, int32_t to, int64_t place)
{
    if (from != to) {
        links_.push_back(Link{from, to, place});
        return LinkCount() - 1;
    }
    // A link from a node to itself joins nothing new; it is left out, and said once.
    const std::string where = std::string(words_.link) + " " + std::to_string(place) + " (node '" +
                              ShortText(nodes_.at(size_t(from)).id) + "')";
    // The first self-loop adds a note and remembers its slot. Later ones rewrite that note with
    // the count, keeping the text after the first " at ", which is the first loop's place. After
    // three loops it reads "left out 3 links from a node to itself, the first at " followed by
    // that place.
    if (self_loops_++ == 0) {
        self_loop_note_ = notes_.size();
        notes_.push_back("left out a link from a node to itself at " + where);
    } else {
        const std::string& first = notes_[self_loop_note_];
        notes_[self_loop_note_] = "left out " + std::to_string(self_loops_) +
                                  " links from a node to itself, the first at " +
                                  first.substr(first.find(" at ") + 4);
    }
    return -1;
}

// Unlike NodeFor, this adds no nodes: both ends must already be declared. When both are unknown,
// the message names the from end.
int64_t NetworkTable::AddLink(const std::string& from, const std::string& to, int64_t place)
{
    const int32_t a = Find(from);
    const int32_t b = Find(to);
    if (a < 0 || b < 0)
        Fail(std::string(words_.link) + " " + std::to_string(place),
             "the link " + ShortText(from) + " - " + ShortText(to) + " names the node '" + ShortText(a < 0 ? from : to) +
                 "', which the file does not declare");
    return AddLink(a, b, place);
}

void NetworkTable::SetLabel(int32_t node, std::string label) { nodes_.at(size_t(node)).label = std::move(label); }

void NetworkTable::SetNodeAttribute(int32_t node, const std::string& attribute, std::string value)
{
    node_columns_.Set(size_t(node), attribute, std::move(value));
}

void NetworkTable::SetLinkAttribute(int64_t link, const std::string& attribute, std::string value)
{
    // A link index of -1 is a left-out self-loop, so its attributes are dropped without a message.
    if (link >= 0) link_columns_.Set(size_t(link), attribute, std::move(value));
}

// The fallback is the text At gives every node without a value of its own for this attribute.
void NetworkTable::SetNodeFallback(const std::string& attribute, std::string value)
{
    node_columns_.Named(attribute).fallback = std::move(value);
}

void NetworkTable::SetLinkFallback(const std::string& attribute, std::string value)
{
    link_columns_.Named(attribute).fallback = std::move(value);
}

// Turns the table into a network by the options' rules (failure rates, then
// repair rates), one kind of element at a time.
class TableResolver {
public:
    TableResolver(const NetworkTable& table, const GeneralReadOptions& options) : table_(table), options_(options) {}

    // Positions are set before LinkRates, since lengths without a length attribute come from the
    // ends' x/y and from network.coordinates.
    GeneralNetwork Resolve()
    {
        GeneralNetwork network;
        network.nodes.resize(table_.nodes_.size());
        for (size_t v = 0; v < network.nodes.size(); ++v) {
            network.nodes[v].id = table_.nodes_[v].id;
            network.nodes[v].label = table_.nodes_[v].label;
        }
        Positions(network);
        NodeRates(network);
        const std::vector<double> node_repairs = NodeRepairRates();
        for (size_t v = 0; v < node_repairs.size(); ++v) network.nodes[v].repair_rate = node_repairs[v];
        network.links.resize(table_.links_.size());
        for (size_t e = 0; e < network.links.size(); ++e) {
            network.links[e].from = table_.links_[e].from;
            network.links[e].to = table_.links_[e].to;
        }
        LinkRates(network);
        const std::vector<double> link_repairs = LinkRepairRates();
        for (size_t e = 0; e < link_repairs.size(); ++e) network.links[e].repair_rate = link_repairs[e];
        for (const std::string& note : table_.notes_) network.notes.push_back(note);
        return network;
    }

private:
    using Columns = NetworkTable::Columns;

    // nullptr for an absent column as well as for an element without a value.
    static const std::string* Value(const NetworkTable::Column* column, size_t element)
    {
        return column == nullptr ? nullptr : column->At(element);
    }

    // Always parses with "." as the decimal point; the result is empty when the text is not a
    // number.
    static std::optional<double> Number(const std::string& text) { return ParseDouble(text, "."); }

    std::string NodeText(size_t v) const
    {
        const std::string& id = table_.nodes_[v].id;
        const std::string& label = table_.nodes_[v].label;
        // The label is shown only when it is non-empty and differs from the id, e.g. "the node
        // 'n1' (Oslo)".
        return "the node '" + ShortText(id) + "'" + (label.empty() || label == id ? "" : " (" + ShortText(label) + ")");
    }

    std::string LinkText(size_t e) const
    {
        const auto& link = table_.links_[e];
        return "the link " + ShortText(table_.nodes_[size_t(link.from)].id) + " - " +
               ShortText(table_.nodes_[size_t(link.to)].id);
    }

    // Where every node has both coordinates of one kind, or some do and the
    // rest none: Latitude/Longitude first, then x/y.
    void Positions(GeneralNetwork& network)
    {
        const Columns& columns = table_.node_columns_;
        const auto* lat = columns.Find("Latitude", true);
        const auto* lon = columns.Find("Longitude", true);
        // Geographic only when both Latitude and Longitude are present. Otherwise y and x are
        // tried, and without a full pair the nodes keep no position and coordinates is left as it
        // was.
        const bool geographic = lat != nullptr && lon != nullptr;
        if (!geographic) {
            lat = columns.Find("y", true);
            lon = columns.Find("x", true);
        }
        if (lat == nullptr || lon == nullptr) return;
        network.coordinates = geographic ? Coordinates::Geographic : Coordinates::Plane;
        int64_t left_out = 0;
        size_t first = 0;
        for (size_t v = 0; v < network.nodes.size(); ++v) {
            const std::string* y = Value(lat, v);
            const std::string* x = Value(lon, v);
            // A node with neither coordinate is simply unplaced. One with only one coordinate, or
            // one that does not parse, counts as left out, and the first such node is remembered
            // for the note.
            if (x == nullptr && y == nullptr) continue;
            const std::optional<double> at_x = x ? Number(*x) : std::nullopt;
            const std::optional<double> at_y = y ? Number(*y) : std::nullopt;
            if (at_x && at_y) {
                network.nodes[v].x = *at_x;
                network.nodes[v].y = *at_y;
            } else if (left_out++ == 0) {
                first = v;
            }
        }
        // Three nodes all at (0, 0) lose their positions here. Any unpositioned node, or a network
        // of fewer than two nodes, keeps them.
        if (AllAtOnePoint(network)) {
            // networkx writes 0 0 for a node without a position: such places say nothing.
            network.notes.push_back("left out the positions: all " + std::to_string(network.nodes.size()) +
                                    " nodes stand at one point (" + FormatPrintfG(*network.nodes[0].x, 15) + ", " +
                                    FormatPrintfG(*network.nodes[0].y, 15) + ")");
            for (GeneralNode& node : network.nodes) node.x = node.y = std::nullopt;
        }
        if (left_out > 0)
            network.notes.push_back("left out the position of " + std::to_string(left_out) + " node" +
                                    (left_out == 1 ? "" : "s") + " with only one coordinate or one that is not a "
                                    "number, the first " + NodeText(first) + " at " +
                                    table_.NodePlace(int32_t(first)));
    }

    static bool AllAtOnePoint(const GeneralNetwork& network)
    {
        if (network.nodes.size() < 2) return false;
        for (const GeneralNode& node : network.nodes)
            if (!node.x || *node.x != *network.nodes[0].x || *node.y != *network.nodes[0].y) return false;
        return true;
    }

    // The rate of one element from its value of the rule's attribute, checked.
    double Checked(double rate, const std::string& what, const std::string& place, const std::string& rule) const
    {
        // Rejects NaN and infinities as well as negative rates; 0 is allowed.
        if (!std::isfinite(rate) || rate < 0.0)
            table_.Fail(place, what + " gets the failure rate " + FormatRoundTrip(rate) + " from " + rule +
                                   "; allowed are finite numbers of 0 or more (0: it never fails)");
        return rate;
    }

    double Parsed(const std::string& text, const std::string& what, const std::string& place,
                  const std::string& attribute, const char* meaning) const
    {
        const std::optional<double> value = Number(text);
        if (!value)
            table_.Fail(place, what + " has '" + ShortText(text) + "' in the attribute '" + ShortText(attribute) +
                                   "', which is not " + meaning);
        return *value;
    }

    [[noreturn]] void Missing(const std::string& what, const std::string& place, const std::string& attribute,
                              const char* option, const char* default_option) const
    {
        table_.Fail(place, what + " has no value of the attribute '" + attribute + "' (" + option +
                               "); give every element one, or name a rate for those without with " +
                               default_option);
    }

    // Counts of the rules that set the rates, for the note.
    struct Tally {
        int64_t from_rule = 0;
        int64_t from_default = 0;
    };

    static std::string Count(int64_t n, const char* kind)
    {
        return std::to_string(n) + " " + kind + (n == 1 ? "" : "s");
    }

    // Where one kind of element takes its rates from an attribute: a rate, or an MTBF.
    struct AttributeRule {
        const char* kind;  // "node" or "link"
        const Columns& columns;
        const std::string& rate_attribute;
        bool rate_attribute_given;
        const std::string& mtbf_attribute;  // "": none
        double fallback;
        bool fallback_given;
        const char* rate_option;
        const char* mtbf_option;
        const char* fallback_option;
    };

    // Sets rates[i] for every element by the rule; what(i) and place(i) name
    // an element in a message.
    template <typename What, typename Place>
    void RatesFromAttribute(const AttributeRule& rule, size_t count, double* rates, GeneralNetwork& network,
                            const What& what, const Place& place)
    {
        const bool mtbf = !rule.mtbf_attribute.empty();
        const std::string& attribute = mtbf ? rule.mtbf_attribute : rule.rate_attribute;
        // A missing value is an error only when an attribute was named on purpose (an MTBF
        // attribute, or a given rate attribute) and no fallback rate was given. Otherwise such
        // elements quietly take rule.fallback and are counted as defaults.
        const bool required = (mtbf || rule.rate_attribute_given) && !rule.fallback_given;
        const auto* column = rule.columns.Find(attribute);
        Tally tally;
        for (size_t i = 0; i < count; ++i) {
            const std::string* text = Value(column, i);
            if (text == nullptr) {
                if (required)
                    Missing(what(i), place(i), attribute, mtbf ? rule.mtbf_option : rule.rate_option,
                            rule.fallback_option);
                rates[i] = rule.fallback;
                ++tally.from_default;
                continue;
            }
            const std::string name = what(i), at = place(i);
            // An MTBF attribute, when named, wins over the rate attribute.
            rates[i] = mtbf ? FromMtbf(*text, name, at, attribute)
                            : Checked(Parsed(*text, name, at, attribute, "a number such as 2e-4"), name, at,
                                      "the attribute '" + attribute + "'");
            ++tally.from_rule;
        }
        // Records how many rates came from the attribute and how many from the default.
        Say(network, rule.kind, tally,
            mtbf ? "1 / the attribute '" + attribute + "' (an MTBF)" : "the attribute '" + attribute + "'",
            rule.fallback, rule.fallback_option);
    }

    void NodeRates(GeneralNetwork& network)
    {
        // The option names appear only in messages.
        const AttributeRule rule{"node",
                                 table_.node_columns_,
                                 options_.node_rate_attribute,
                                 options_.node_rate_attribute_given,
                                 options_.node_mtbf_attribute,
                                 options_.node_rate,
                                 options_.node_rate_given,
                                 "--node-rate-attribute",
                                 "--node-mtbf-attribute",
                                 "--node-rate"};
        std::vector<double> rates(network.nodes.size());
        RatesFromAttribute(
            rule, rates.size(), rates.data(), network, [this](size_t v) { return NodeText(v); },
            [this](size_t v) { return table_.NodePlace(int32_t(v)); });
        for (size_t v = 0; v < rates.size(); ++v) network.nodes[v].rate = rates[v];
    }

    double FromMtbf(const std::string& text, const std::string& what, const std::string& place,
                    const std::string& attribute) const
    {
        const double mtbf = Parsed(text, what, place, attribute, "a mean time between failures such as 8760");
        // Written as !(mtbf > 0.0) so that NaN fails too. An MTBF of 8760 gives the rate 1/8760,
        // about 1.14e-4.
        if (!(mtbf > 0.0) || !std::isfinite(mtbf))
            table_.Fail(place, what + " has the mean time between failures " + ShortText(text) + " in the attribute '" +
                                   ShortText(attribute) + "'; allowed are finite numbers above 0");
        // Checked also catches a subnormal MTBF such as 1e-320, whose reciprocal overflows to
        // infinity.
        return Checked(1.0 / mtbf, what, place, "1 / the attribute '" + attribute + "'");
    }

    void LinkRates(GeneralNetwork& network)
    {
        // A negative rate per length leaves the attribute rule in charge.
        if (options_.link_rate_per_length >= 0.0) return LinkRatesByLength(network);
        const AttributeRule rule{"link",
                                 table_.link_columns_,
                                 options_.link_rate_attribute,
                                 options_.link_rate_attribute_given,
                                 options_.link_mtbf_attribute,
                                 options_.link_rate,
                                 options_.link_rate_given,
                                 "--link-rate-attribute",
                                 "--link-mtbf-attribute",
                                 "--link-rate"};
        std::vector<double> rates(network.links.size());
        RatesFromAttribute(
            rule, rates.size(), rates.data(), network, [this](size_t e) { return LinkText(e); },
            [this](size_t e) { return table_.LinkPlace(int64_t(e)); });
        for (size_t e = 0; e < rates.size(); ++e) network.links[e].rate = rates[e];
    }

    // Where one kind of element takes its repair rates from: 1 / an MTTR
    // attribute, or the default.
    struct RepairRule {
        const Columns& columns;
        const std::string& mttr_attribute;  // "": none, every element gets the default
        double fallback;
        bool fallback_given;
        const char* mttr_option;
        const char* fallback_option;
    };

    template <typename What, typename Place>
    std::vector<double> RepairRates(const RepairRule& rule, size_t count, const What& what, const Place& place) const
    {
        const bool mttr = !rule.mttr_attribute.empty();
        const auto* column = mttr ? rule.columns.Find(rule.mttr_attribute) : nullptr;
        // Without an MTTR attribute, every element keeps the fallback and the loop does not run.
        // No note is recorded for repair rates.
        std::vector<double> rates(count, rule.fallback);
        for (size_t i = 0; i < count && mttr; ++i) {
            const std::string* text = Value(column, i);
            // A missing value takes the fallback only when one was given; otherwise it is an
            // error.
            if (text != nullptr)
                rates[i] = FromMttr(*text, what(i), place(i), rule.mttr_attribute);
            else if (!rule.fallback_given)
                Missing(what(i), place(i), rule.mttr_attribute, rule.mttr_option, rule.fallback_option);
        }
        return rates;
    }

    double FromMttr(const std::string& text, const std::string& what, const std::string& place,
                    const std::string& attribute) const
    {
        // An MTTR of 24 gives the repair rate 1/24, about 0.0417.
        const double mttr = Parsed(text, what, place, attribute, "a mean time to repair such as 24");
        if (!(mttr > 0.0) || !std::isfinite(mttr))
            table_.Fail(place, what + " has the mean time to repair " + ShortText(text) + " in the attribute '" +
                                   ShortText(attribute) + "'; allowed are finite numbers above 0");
        const double rate = 1.0 / mttr;
        // A subnormal MTTR gives an infinite rate.
        if (!std::isfinite(rate))
            table_.Fail(place, what + " gets the repair rate " + FormatRoundTrip(rate) + " from 1 / the attribute '" +
                                   attribute + "'; allowed are finite numbers of 0 or more");
        return rate;
    }

    std::vector<double> NodeRepairRates() const
    {
        const RepairRule rule{table_.node_columns_,        options_.node_mttr_attribute,
                              options_.node_repair_rate,   options_.node_repair_rate_given,
                              "--node-mttr-attribute",     "--node-repair-rate"};
        return RepairRates(
            rule, table_.nodes_.size(), [this](size_t v) { return NodeText(v); },
            [this](size_t v) { return table_.NodePlace(int32_t(v)); });
    }

    std::vector<double> LinkRepairRates() const
    {
        const RepairRule rule{table_.link_columns_,        options_.link_mttr_attribute,
                              options_.link_repair_rate,   options_.link_repair_rate_given,
                              "--link-mttr-attribute",     "--link-repair-rate"};
        return RepairRates(
            rule, table_.links_.size(), [this](size_t e) { return LinkText(e); },
            [this](size_t e) { return table_.LinkPlace(int64_t(e)); });
    }

    // A length from the named attribute, or from the ends' positions.
    std::optional<double> Length(const GeneralNetwork& network, size_t e, const std::string& place) const
    {
        // A named length attribute takes precedence. A link without a value for it has no length,
        // and positions are not consulted.
        if (!options_.length_attribute.empty()) {
            const std::string* text = Value(table_.link_columns_.Find(options_.length_attribute), e);
            if (text == nullptr) return std::nullopt;
            const double length = Parsed(*text, LinkText(e), place, options_.length_attribute, "a length such as 120");
            if (!(length >= 0.0) || !std::isfinite(length))
                table_.Fail(place, LinkText(e) + " has the length " + ShortText(*text) + " in the attribute '" +
                                       options_.length_attribute + "'; allowed are finite numbers of 0 or more");
            return length;
        }
        const GeneralNode& a = network.nodes[size_t(network.links[e].from)];
        const GeneralNode& b = network.nodes[size_t(network.links[e].to)];
        // x and y are set together, so one check per end suffices.
        if (!a.x || !b.x) return std::nullopt;
        // Positions hold longitude in x and latitude in y, matching GreatCircleKm's order. Plane
        // coordinates use the straight distance: (0, 0) to (3, 4) gives 5.
        if (network.coordinates == Coordinates::Geographic) return GreatCircleKm(*a.x, *a.y, *b.x, *b.y);
        return std::hypot(*a.x - *b.x, *a.y - *b.y);
    }

    std::string LengthRule(const GeneralNetwork& network) const
    {
        if (!options_.length_attribute.empty()) return "the length in the attribute '" + options_.length_attribute + "'";
        return network.coordinates == Coordinates::Geographic
                   ? std::string("the great-circle distance in km between the ends' Latitude/Longitude")
                   : std::string("the distance between the ends' x/y");
    }

    void LinkRatesByLength(GeneralNetwork& network)
    {
        const double per_length = options_.link_rate_per_length;
        const std::string rule =
            "--link-rate-per-length " + FormatPrintfG(per_length, 15) + " times " + LengthRule(network);
        Tally tally;
        for (size_t e = 0; e < network.links.size(); ++e) {
            const std::string place = table_.LinkPlace(int64_t(e));
            const std::optional<double> length = Length(network, e, place);
            if (!length) {
                // Unlike the attribute rule, a missing length is an error whenever --link-rate was
                // not given.
                if (!options_.link_rate_given)
                    table_.Fail(place, LinkText(e) + " has no length: " +
                                           (options_.length_attribute.empty()
                                                ? std::string("an end has no position (Latitude/Longitude or x/y)")
                                                : "no value of the attribute '" + options_.length_attribute + "'") +
                                           "; give every link one, or name a rate for those without with --link-rate");
                network.links[e].rate = options_.link_rate;
                ++tally.from_default;
                continue;
            }
            // A rate of 1e-4 per length over a length of 120 gives 0.012. Checked rejects a
            // product that overflows to infinity.
            network.links[e].rate = Checked(per_length * *length, LinkText(e), place, rule);
            ++tally.from_rule;
        }
        Say(network, "link", tally, rule, options_.link_rate, "--link-rate");
    }

    static void Say(GeneralNetwork& network, const char* kind, const Tally& tally, const std::string& rule,
                    double fallback, const char* option)
    {
        // No note for a kind with no elements. Otherwise it reads, e.g., "link rates: 3 links from
        // …, 1 link the default 0.001 (--link-rate)".
        if (tally.from_rule + tally.from_default == 0) return;
        std::string note = std::string(kind) + " rates: ";
        if (tally.from_rule > 0) note += Count(tally.from_rule, kind) + " from " + rule;
        if (tally.from_rule > 0 && tally.from_default > 0) note += ", ";
        if (tally.from_default > 0)
            note += Count(tally.from_default, kind) + " the default " + FormatPrintfG(fallback, 15) + " (" + option + ")";
        network.rate_rules.push_back(note);
    }

    // References only; Finish builds and uses the resolver within one expression, so neither one
    // outlives it.
    const NetworkTable& table_;
    const GeneralReadOptions& options_;
};

// Rvalue-qualified, so it is called as std::move(table).Finish(options) once the reader has added
// everything.
GeneralNetwork NetworkTable::Finish(const GeneralReadOptions& options) &&
{
    return TableResolver(*this, options).Resolve();
}

}  // namespace velmira
