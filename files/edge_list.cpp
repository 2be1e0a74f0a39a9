#include "files/edge_list.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "text/number_grammar.h"

namespace velmira {

namespace {

constexpr std::string_view kSpace = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kMostFields = 4;  // one more than a line may have, enough to refuse it

struct Fields {
    std::string_view at[kMostFields];
    size_t count = 0;  // all the line has, also beyond kMostFields
};

Fields Split(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    Fields fields;
    size_t start = line.find_first_not_of(kSpace);
    while (start != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(kSpace, start), line.size());
        if (fields.count < kMostFields) fields.at[fields.count] = line.substr(start, end - start);
        ++fields.count;
        start = line.find_first_not_of(kSpace, end);
    }
    return fields;
}

class EdgeListReader {
public:
    EdgeListReader(const GeneralReadOptions& options, const std::string& name) : options_(options), name_(name) {}

    GeneralNetwork Read(std::string_view bytes)
    {
        if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
        int64_t number = 0;
        while (!bytes.empty()) {
            const size_t end = std::min(bytes.find('\n'), bytes.size());
            const Fields fields = Split(bytes.substr(0, end));
            bytes.remove_prefix(std::min(end + 1, bytes.size()));
            ++number;
            if (fields.count == 0) continue;
            const std::string where = "line " + std::to_string(number);
            if (fields.at[0] == "node")
                ReadNode(fields, where);
            else
                ReadLink(fields, where);
        }
        return builder_.Finish();
    }

private:
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const
    {
        throw GeneralNetworkFileError::In(name_, "has an error at " + where + ": " + what);
    }

    double Rate(std::string_view text, const std::string& where) const
    {
        const std::optional<double> rate = ParseDouble(text, ".");
        if (!rate) Fail(where, "the rate '" + std::string(text) + "' is not a number such as 2e-4");
        return *rate;
    }

    void ReadNode(const Fields& fields, const std::string& where)
    {
        if (fields.count != 3)
            Fail(where, "a node line is 'node ID RATE', and this one has " + std::to_string(fields.count) + " fields");
        const std::string id(fields.at[1]);
        if (builder_.Find(id) >= 0)
            Fail(where, "the node '" + id + "' gets its rate after an earlier line named it; a node's 'node' line " +
                            "comes once, before its first link");
        builder_.AddNode(id, Rate(fields.at[2], where), where);
    }

    void ReadLink(const Fields& fields, const std::string& where)
    {
        if (fields.count != 2 && fields.count != 3)
            Fail(where, "a link line is 'FROM TO [RATE]' ('#' starts a comment), and this one has " +
                            std::to_string(fields.count) + (fields.count == 1 ? " field" : " fields"));
        const double rate = fields.count == 3 ? Rate(fields.at[2], where) : options_.link_rate;
        const int32_t from = builder_.NodeFor(std::string(fields.at[0]), options_.node_rate, where);
        const int32_t to = builder_.NodeFor(std::string(fields.at[1]), options_.node_rate, where);
        builder_.AddLink(from, to, rate, where);
    }

    const GeneralReadOptions& options_;
    const std::string& name_;
    GeneralNetworkBuilder builder_;
};

}  // namespace

GeneralNetwork ParseEdgeList(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    return EdgeListReader(options, name).Read(bytes);
}

}  // namespace velmira
