#pragma once
// Reading the options of the command-line tools and of the browser page, with
// one-line errors that name the option and what it takes. Every front end walks its
// arguments with one OptionReader, so a value means the same and fails the same way
// whether it is typed after `emberlane sim`, `emberlane play` or in the page's URL.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace emberlane {

template <class T>
T ParseWhole(const std::string& option, const std::string& text, T min, T max) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < min || v > max)
        throw std::invalid_argument(option + ": expected a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", got \"" + text + "\"");
    return v;
}

inline float ParseNumber(const std::string& option, const std::string& text, float min, float max) {
    // strtof accepts what from_chars may not on every standard library; check the rest.
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < min || v > max)
        throw std::invalid_argument(option + ": expected a number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", got \"" + text + "\"");
    return v;
}

// Walks "--name [value]" arguments:
//   OptionReader r(args, "emberlane sim");
//   while (r.Next()) {
//       if (r.Is("--seed")) o.seed = r.Whole<uint64_t>(0, UINT64_MAX);
//       else r.Unknown();
//   }
// Every reading call throws std::invalid_argument with a one-line message.
class OptionReader {
public:
    // `repeatable` names the options that may be given more than once (each adds one
    // more); any other option given twice is an error, not a silent "last one wins".
    OptionReader(std::vector<std::string> args, std::string tool, std::vector<std::string> repeatable = {})
        : args_(std::move(args)), tool_(std::move(tool)), repeatable_(std::move(repeatable)) {}

    // Moves to the next option; false when none is left.
    bool Next() {
        if (next_ >= args_.size()) return false;
        name_ = args_[next_++];
        if (Contains(seen_, name_) && !Contains(repeatable_, name_))
            throw std::invalid_argument(name_ + ": given twice");
        seen_.push_back(name_);
        return true;
    }
    // Whether the option was given at all (so far).
    bool Given(const char* name) const { return Contains(seen_, name); }
    // Two options that say different things about one choice are refused together.
    void RefuseTogether(const char* a, const char* b) const {
        if (Given(a) && Given(b)) throw std::invalid_argument(std::string(a) + " and " + b + ": give one or the other");
    }
    const std::string& Name() const { return name_; }
    bool Is(const char* name) const { return name_ == name; }

    // The option's value: the argument after it.
    // An empty one is refused too: no option takes "" (a path, a number, a list).
    const std::string& Value() {
        if (next_ >= args_.size()) throw std::invalid_argument(name_ + ": needs a value");
        if (args_[next_].empty()) throw std::invalid_argument(name_ + ": needs a value, got an empty one");
        return args_[next_++];
    }
    template <class T>
    T Whole(T min, T max) {
        return ParseWhole<T>(name_, Value(), min, max);
    }
    float Number(float min, float max) { return ParseNumber(name_, Value(), min, max); }
    // "WxH", each side within [min, max]: whole numbers for an integer T.
    template <class T>
    std::pair<T, T> Size(T min, T max) {
        const std::string& v = Value();
        const auto x = v.find('x');
        if (x == std::string::npos) throw std::invalid_argument(name_ + ": expected WxH, got \"" + v + "\"");
        const auto side = [&](const std::string& text) {
            if constexpr (std::is_integral_v<T>) return ParseWhole<T>(name_, text, min, max);
            else return static_cast<T>(ParseNumber(name_, text, static_cast<float>(min), static_cast<float>(max)));
        };
        return {side(v.substr(0, x)), side(v.substr(x + 1))};
    }
    [[noreturn]] void Unknown() const {
        throw std::invalid_argument("unknown option \"" + name_ + "\" (" + tool_ + " --help)");
    }

private:
    static bool Contains(const std::vector<std::string>& list, const std::string& name) {
        for (const std::string& s : list)
            if (s == name) return true;
        return false;
    }

    std::vector<std::string> args_;
    std::string tool_;
    std::vector<std::string> repeatable_;
    std::vector<std::string> seen_;
    std::string name_;
    std::size_t next_ = 0;
};

// The options every front end reads alike: what to run and with which seed.
// O has the fields assets, scene, startIndex and seed; true when the option was one.
template <class O>
bool ReadRunOption(OptionReader& r, O& o) {
    if (r.Is("--assets")) o.assets = r.Value();
    else if (r.Is("--scene")) o.scene = r.Value();
    else if (r.Is("--start")) o.startIndex = r.Whole<int>(0, 1000);
    else if (r.Is("--seed")) o.seed = r.Whole<uint64_t>(0, UINT64_MAX);
    else return false;
    return true;
}

} // namespace emberlane
