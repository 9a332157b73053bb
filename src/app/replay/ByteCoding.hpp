#pragma once
// The small codings a replay is made of: unsigned LEB128 varints, zigzag for signed
// values, floats by their exact bits, FNV-1a hashes, and base64url text (RFC 4648 §5,
// no padding) so a replay travels in a file name, a link's fragment or a bug report.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emberlane {

inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t UnZigZag(uint64_t u) { return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1); }

// Appends to a byte buffer. The caller reserves: appending within the capacity never
// allocates, which is what lets a recording run inside the frame.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Byte(uint8_t b) { out_.push_back(b); }
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<uint8_t>(v));
    }
    void Signed(int64_t v) { Varint(ZigZag(v)); }
    void Fixed32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Float(float f) { Fixed32(FloatBits(f)); }
    void Text(std::string_view s) {
        Varint(s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }

private:
    std::vector<uint8_t>& out_;
};

// Reads what ByteWriter wrote. Running past the end sets Failed() and gives zeros, so a
// truncated buffer is one check at the end rather than one per field.
class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool Failed() const { return failed_; }
    bool AtEnd() const { return p_ == end_; }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
    const uint8_t* Position() const { return p_; }

    uint8_t Byte() {
        if (p_ == end_) {
            failed_ = true;
            return 0;
        }
        return *p_++;
    }
    uint64_t Varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        failed_ = true; // more than ten bytes: no varint of ours
        return 0;
    }
    int64_t Signed() { return UnZigZag(Varint()); }
    uint32_t Fixed32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    float Float() { return BitsFloat(Fixed32()); }
    std::string Text(std::size_t maxSize) {
        const uint64_t n = Varint();
        if (n > maxSize || n > Left()) {
            failed_ = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
        p_ += n;
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool failed_ = false;
};

inline uint64_t Fnv1a64(const void* data, std::size_t size, uint64_t h = 0xcbf29ce484222325ULL) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}
inline uint32_t Fnv1a32(std::string_view s) {
    uint32_t h = 0x811c9dc5u;
    for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 0x01000193u;
    return h;
}

std::string Base64UrlEncode(const std::vector<uint8_t>& bytes);
// Empty on any character outside the alphabet or an impossible length.
std::optional<std::vector<uint8_t>> Base64UrlDecode(std::string_view text);

} // namespace emberlane
