#include "engine/scene/JsonDocument.hpp"

#include "engine/scene/SceneError.hpp"

#include <vector>

namespace ember {

namespace {

using nlohmann::json;

// Builds the document like the library's own parser, and also knows at every moment
// the JSON path of the value being read, for the error message.
class PathTrackingBuilder {
public:
    json root;
    std::string error; // set when reading stopped

    bool null() { return Add(json(nullptr)); }
    bool boolean(bool v) { return Add(json(v)); }
    bool number_integer(json::number_integer_t v) { return Add(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Add(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Add(json(v)); }
    bool string(json::string_t& v) { return Add(json(std::move(v))); }
    bool binary(json::binary_t& v) { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool key(json::string_t& k) {
        open_.back().key = k;
        open_.back().hasKey = true;
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        std::string what = e.what();
        // The library's "[json.exception.parse_error.101] " prefix means nothing to a designer.
        if (const auto cut = what.find("] "); what.rfind("[json.exception.", 0) == 0 && cut != std::string::npos)
            what = what.substr(cut + 2);
        error = Path() + ": malformed JSON at byte " + std::to_string(position) + ": " + what;
        return false;
    }

private:
    struct Open_ {
        json* container;
        std::string key; // the member being read, in an object
        bool hasKey = false;
    };
    std::vector<Open_> open_;

    // Where the next value goes: the root, the end of an array or the pending key.
    json* Place(json&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        json& c = *open_.back().container;
        if (c.is_array()) {
            c.push_back(std::move(v));
            return &c.back();
        }
        json& slot = c[open_.back().key];
        slot = std::move(v);
        return &slot;
    }
    // A member read in full no longer names where reading is.
    void MemberDone() {
        if (!open_.empty()) open_.back().hasKey = false;
    }
    bool Add(json&& v) {
        Place(std::move(v));
        MemberDone();
        return true;
    }
    bool Open(json&& empty) {
        if (static_cast<int>(open_.size()) >= kMaxJsonDepth) {
            error = Path() + ": nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
            return false;
        }
        json* c = Place(std::move(empty));
        open_.push_back({c, {}});
        return true;
    }
    bool Close() {
        open_.pop_back();
        MemberDone();
        return true;
    }

    // A JSON pointer to the value being read; very deep ones keep their start and end.
    std::string Path() const {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Open_& o = open_[i];
            // An array's last element is the one open inside it, or else the next to come.
            const bool inner = i + 1 < open_.size();
            if (o.container->is_array()) parts.push_back(std::to_string(o.container->size() - (inner ? 1 : 0)));
            else if (o.hasKey) parts.push_back(JsonPointerToken(o.key));
        }
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts.size() > 16 && i == 8) {
                // Keep the start and the end of a very deep path.
                out += "/...";
                i = parts.size() - 8;
            }
            out += "/" + parts[i];
        }
        return out.empty() ? "/" : out;
    }
};

} // namespace

std::string JsonPointerToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

nlohmann::json ParseJsonDocument(std::string_view text, const std::string& file) {
    PathTrackingBuilder builder;
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {
        // The library reports through parse_error; anything else it throws is still a bad file.
        throw SceneError(file + ": malformed JSON: " + e.what());
    }
    if (!ok) throw SceneError(file + ": " + (builder.error.empty() ? std::string("malformed JSON") : builder.error));
    return std::move(builder.root);
}

} // namespace ember
