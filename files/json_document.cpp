#include "files/json_document.h"

#include <utility>
#include <vector>

#include "core/printable_text.h"

namespace velmira {

namespace {

using nlohmann::json;

// Whether a JSON number's digits before its exponent are not all 0: then it
// stands for a value other than 0.
bool HasDigitAboveZero(std::string_view number)
{
    for (const char c : number) {
        if (c == 'e' || c == 'E') return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

// Builds the document from nlohmann's events, which its parser sends without
// recursing, and stops at the first event our rules refuse. Each open array
// or object is a frame: its value, and the key or index its next value takes.
class DocumentBuilder {
public:
    explicit DocumentBuilder(json& root) : root_(root) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(json::number_integer_t value) { return Put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
    bool number_float(json::number_float_t value, const std::string& text)
    {
        // nlohmann reads 1e-400 as 0, where the grammar of every other reader refuses it.
        if (value == 0.0 && HasDigitAboveZero(text))
            return Refuse("has the number " + ShortText(text) + " at " + Place() +
                          ", which a double holds only as 0; allowed are finite numbers such as 2e-4 "
                          "(and 0 written as 0)");
        return Put(value);
    }
    bool string(std::string& value) { return Put(std::move(value)); }
    bool binary(json::binary_t& value) { return Put(std::move(value)); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& key)
    {
        Frame& frame = frames_.back();
        if (frame.value->contains(key))
            return Refuse("has the key \"" + ShortText(key) + "\" twice in " + Place(frames_.size() - 1) +
                          "; a key comes once in an object, so that no value is lost unseen");
        frame.key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string& last_token, const json::exception& error)
    {
        // nlohmann's message quotes the whole token it stopped at: a megabyte of string, perhaps.
        std::string message = error.what();
        const size_t token = last_token.empty() ? std::string::npos : message.find(last_token);
        if (token != std::string::npos) message.replace(token, last_token.size(), ShortText(last_token));
        return Refuse("is not valid JSON: " + ShortText(message, kLibraryMessageCharacters));
    }

    const std::string& Refusal() const { return refusal_; }

private:
    struct Frame {
        json* value;
        std::string key;  // objects: the key of the value to come
    };

    bool Refuse(std::string what)
    {
        refusal_ = std::move(what);
        return false;
    }

    // Where the next value goes, "nodes[3].rate", or with fewer frames the
    // place of an open array or object: "nodes[3]", "the top level".
    std::string Place() const { return Place(frames_.size()); }
    std::string Place(size_t frames) const
    {
        std::string place;
        for (size_t i = 0; i < frames; ++i) {
            const Frame& frame = frames_[i];
            // An array holds the open value of the frame after it as its last.
            if (frame.value->is_array())
                place += "[" + std::to_string(frame.value->size() - (i + 1 < frames_.size() ? 1 : 0)) + "]";
            else
                place += (place.empty() ? "" : ".") + frame.key;
            if (place.size() > kShortTextCharacters) break;
        }
        return place.empty() ? std::string("the top level") : ShortText(place);
    }

    // The value's place in the document, which stays put while it is the last one.
    json* Add(json&& value)
    {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& frame = frames_.back();
        if (frame.value->is_array()) {
            frame.value->push_back(std::move(value));
            return &frame.value->back();
        }
        return &((*frame.value)[frame.key] = std::move(value));
    }

    bool Put(json&& value)
    {
        Add(std::move(value));
        return true;
    }

    bool Open(json&& container)
    {
        if (frames_.size() >= kMostJsonDepth)
            return Refuse("nests arrays and objects more than " + std::to_string(kMostJsonDepth) + " deep at " +
                          Place() + "; no network file nests more than a few, and Velmira reads at most " +
                          std::to_string(kMostJsonDepth));
        frames_.push_back(Frame{Add(std::move(container)), std::string()});
        return true;
    }

    bool Close()
    {
        frames_.pop_back();
        return true;
    }

    json& root_;
    std::vector<Frame> frames_;
    std::string refusal_;
};

constexpr size_t kMostShownBytes = 4 * (kShortTextCharacters + 1);  // enough for the characters shown, and one

void AppendString(const std::string& text, std::string& out)
{
    out += '"';
    out.append(text, 0, kMostShownBytes);
    if (text.size() <= kMostShownBytes) out += '"';
}

// The start of the value's JSON, raw, until it holds more than ShortText
// shows; each level writes a character at least, so that bounds the recursion.
void AppendStart(const json& value, std::string& out)
{
    if (out.size() > kMostShownBytes) return;
    if (value.is_string()) return AppendString(value.get_ref<const std::string&>(), out);
    if (!value.is_structured()) {
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    const bool array = value.is_array();
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end() && out.size() <= kMostShownBytes; ++it, first = false) {
        if (!first) out += ", ";
        if (!array) {
            AppendString(it.key(), out);
            out += ": ";
        }
        AppendStart(it.value(), out);
    }
    if (out.size() <= kMostShownBytes) out += array ? ']' : '}';
}

}  // namespace

json ParseJsonDocument(std::string_view text)
{
    json root;
    DocumentBuilder builder(root);
    if (!json::sax_parse(text.begin(), text.end(), &builder)) throw JsonDocumentError(builder.Refusal());
    return root;
}

std::string ShownJson(const json& value)
{
    std::string start;
    AppendStart(value, start);
    return ShortText(start);
}

}  // namespace velmira
