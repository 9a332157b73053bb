#include "engine/scene/JsonDocument.hpp"

#include "engine/scene/SceneError.hpp"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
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


// Reading a good file fast: a plain recursive reader that builds the very document the
// library's parser builds (the same members, the same number types, numbers converted
// by the same C library calls), and gives up at the first thing it does not take: any
// fault, a \u escape, a byte-order mark, a number longer than its buffer, nesting
// deeper than half the limit, a locale whose decimal point is not '.'. The text is then
// read again by the library's parser, which builds the document or names the fault as
// it always has, so a bad file's message never depends on this reader.
class QuickReader {
public:
    explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Document(json& out) {
        if (std::localeconv()->decimal_point[0] != '.') return false;
        if (!Value(out, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    static constexpr int kDepth = kMaxJsonDepth / 2;
    const char* p_;
    const char* end_;

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool At(char c) const { return p_ != end_ && *p_ == c; }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    bool Value(json& out, int depth) {
        SkipSpace();
        if (p_ == end_) return false;
        switch (*p_) {
        case '{': return Object(out, depth + 1);
        case '[': return Array(out, depth + 1);
        case '"': {
            std::string s;
            if (!String(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't': return Literal("true", json(true), out);
        case 'f': return Literal("false", json(false), out);
        case 'n': return Literal("null", json(nullptr), out);
        default: return Number(out);
        }
    }

    bool Literal(std::string_view word, json value, json& out) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
        p_ += word.size();
        out = std::move(value);
        return true;
    }

    bool Object(json& out, int depth) {
        if (depth > kDepth) return false;
        ++p_;
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        SkipSpace();
        if (At('}')) {
            ++p_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!At('"')) return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (!At(':')) return false;
            ++p_;
            // A key given twice keeps its last value, as the library's parser does.
            if (!Value(members[std::move(key)], depth)) return false;
            SkipSpace();
            if (At(',')) {
                ++p_;
                continue;
            }
            if (!At('}')) return false;
            ++p_;
            return true;
        }
    }

    bool Array(json& out, int depth) {
        if (depth > kDepth) return false;
        ++p_;
        out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        SkipSpace();
        if (At(']')) {
            ++p_;
            return true;
        }
        for (;;) {
            items.emplace_back();
            if (!Value(items.back(), depth)) return false;
            SkipSpace();
            if (At(',')) {
                ++p_;
                continue;
            }
            if (!At(']')) return false;
            ++p_;
            return true;
        }
    }

    // The bytes of one well-formed UTF-8 sequence starting at p, or 0: the ranges the
    // library's lexer accepts (no overlong forms, no surrogates, nothing past U+10FFFF).
    std::size_t Utf8Sequence(const char* p) const {
        const auto byte = [&](std::size_t i) -> unsigned {
            return p + i < end_ ? static_cast<unsigned char>(p[i]) : 0u;
        };
        const auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
        const unsigned b0 = byte(0);
        if (in(b0, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
        if (b0 == 0xE0) return in(byte(1), 0xA0, 0xBF) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) return in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        if (b0 == 0xED) return in(byte(1), 0x80, 0x9F) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        if (b0 == 0xF0) return in(byte(1), 0x90, 0xBF) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        if (in(b0, 0xF1, 0xF3)) return in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        if (b0 == 0xF4) return in(byte(1), 0x80, 0x8F) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    bool String(std::string& out) {
        ++p_;
        const char* run = p_; // the plain characters not yet copied
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c == '\\') {
                out.append(run, p_);
                if (++p_ == end_) return false;
                switch (*p_) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false; // \u and faults: the library's reading
                }
                run = ++p_;
                continue;
            }
            if (c < 0x20) return false;
            if (c < 0x80) {
                ++p_;
                continue;
            }
            const std::size_t n = Utf8Sequence(p_);
            if (n == 0) return false;
            p_ += n;
        }
        return false;
    }

    bool Number(json& out) {
        const char* start = p_;
        bool integer = true;
        if (At('-')) ++p_;
        if (At('0')) ++p_;
        else if (p_ != end_ && *p_ >= '1' && *p_ <= '9')
            while (p_ != end_ && Digit(*p_)) ++p_;
        else return false;
        if (At('.')) {
            integer = false;
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        if (At('e') || At('E')) {
            integer = false;
            ++p_;
            if (At('+') || At('-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        char token[64];
        const auto length = static_cast<std::size_t>(p_ - start);
        if (length >= sizeof token) return false;
        std::memcpy(token, start, length);
        token[length] = '\0';
        char* stop = nullptr;
        // Whole numbers first, falling back to a double when they do not fit, as the
        // library's lexer converts them.
        errno = 0;
        if (integer && *start != '-') {
            const auto x = std::strtoull(token, &stop, 10);
            if (errno == 0) {
                out = static_cast<json::number_unsigned_t>(x);
                return true;
            }
        } else if (integer) {
            const auto x = std::strtoll(token, &stop, 10);
            if (errno == 0) {
                out = static_cast<json::number_integer_t>(x);
                return true;
            }
        }
        const double d = std::strtod(token, &stop);
        if (!std::isfinite(d)) return false; // "number overflow", named by the library's reading
        out = d;
        return true;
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
    if (json quick; QuickReader(text).Document(quick)) return quick;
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
