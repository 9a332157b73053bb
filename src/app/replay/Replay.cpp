/*
 * Writes a Replay as a compact byte string or base64url text, and reads it back with every part
 * checked. EncodeReplay puts down the magic, the version, the fields in a fixed order, the raw
 * input and last a checksum. DecodeReplay tests magic, version and checksum before it reads the
 * fields in that same order, then checks their ranges and passes the result to
 * ReplayFramePlayer::Check. A change to the field order must be made in both functions.
 */
#include "app/replay/Replay.hpp"

#include "app/replay/ByteCoding.hpp"
#include "app/replay/ReplayFrames.hpp"

#include <cmath>

namespace emberlane {

namespace {

constexpr uint8_t kMagic[4] = {'E', 'M', 'B', 'R'};
// Bounds well beyond any real run, so a damaged length cannot ask for gigabytes.
constexpr std::size_t kMaxText = 4096;
constexpr uint64_t kMaxEntries = 4096;
constexpr uint64_t kMaxFrames = 100'000'000;

// Folds the 64-bit hash to 32 bits by xoring its halves, so both count.
uint32_t Checksum(const uint8_t* data, std::size_t size) {
    const uint64_t h = Fnv1a64(data, size);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

bool Finite(float v) { return std::isfinite(v); }

} // namespace

// The step and screen size are compared by their bits, matching how they are stored: a NaN equals
// the same NaN, while 0.0 and -0.0 differ.
bool Replay::operator==(const Replay& o) const {
    return buildId == o.buildId && content == o.content && startIndex == o.startIndex && scene == o.scene &&
           seed == o.seed && FloatBits(dt) == FloatBits(o.dt) && FloatBits(screen.width) == FloatBits(o.screen.width) &&
           FloatBits(screen.height) == FloatBits(o.screen.height) && insets == o.insets && settings == o.settings &&
           frames == o.frames && input == o.input;
}

std::vector<uint8_t> EncodeReplay(const Replay& r) {
    std::vector<uint8_t> out;
    // Each content entry takes eight bytes and 256 covers the usual rest; longer texts or settings
    // just make the vector grow.
    out.reserve(256 + r.input.size() + r.content.size() * 8);
    ByteWriter w(out);
    for (const uint8_t b : kMagic) w.Byte(b);
    w.Varint(kReplayFormatVersion);
    w.Text(r.buildId);
    w.Varint(r.content.size());
    for (const ReplayContentFile& f : r.content) {
        w.Fixed32(f.name);
        w.Fixed32(f.content);
    }
    // 0 names a scene file; otherwise the build index plus one.
    if (r.scene) {
        w.Varint(0);
        w.Text(*r.scene);
    } else {
        w.Varint(static_cast<uint64_t>(r.startIndex) + 1);
    }
    w.Varint(r.seed);
    w.Float(r.dt);
    w.Float(r.screen.width);
    w.Float(r.screen.height);
    for (const float v : {r.insets.left, r.insets.top, r.insets.right, r.insets.bottom}) w.Float(v);
    w.Varint(r.settings.size());
    for (const auto& [key, value] : r.settings) {
        w.Text(key);
        w.Signed(value);
    }
    w.Varint(r.frames);
    w.Varint(r.input.size());
    out.insert(out.end(), r.input.begin(), r.input.end());
    // Has to come last, because it covers every byte before it, the magic and version included.
    w.Fixed32(Checksum(out.data(), out.size()));
    return out;
}

Replay DecodeReplay(const std::vector<uint8_t>& bytes) {
    // The shortest accepted size is eight bytes: four of magic and four of checksum.
    if (bytes.size() < sizeof kMagic + 4 || !std::equal(kMagic, kMagic + 4, bytes.begin()))
        throw ReplayError("not a replay");
    // The version is read ahead of the checksum, so a replay in another format is reported as that
    // and not as damaged.
    ByteReader r(bytes.data() + 4, bytes.size() - 4);
    const uint64_t version = r.Varint();
    if (version != kReplayFormatVersion)
        throw ReplayError("replay format version " + std::to_string(version) + ", this build reads version " +
                          std::to_string(kReplayFormatVersion));
    const std::size_t body = bytes.size() - 4;
    ByteReader tail(bytes.data() + body, 4);
    if (tail.Fixed32() != Checksum(bytes.data(), body))
        throw ReplayError("the replay is damaged or cut short (its checksum does not match)");
    // This reader stops before the checksum, so what is left after the last field is exactly the
    // input.
    ByteReader in(bytes.data() + 4, body - 4);
    (void)in.Varint(); // the version, read above
    Replay out;
    out.buildId = in.Text(kMaxText);
    const uint64_t files = in.Varint();
    if (files > kMaxEntries) throw ReplayError("the replay names too many content files");
    // Failed() ends the loop as soon as the bytes run out, rather than adding zero entries up to
    // the stated count.
    for (uint64_t i = 0; i < files && !in.Failed(); ++i) {
        ReplayContentFile f;
        f.name = in.Fixed32();
        f.content = in.Fixed32();
        out.content.push_back(f);
    }
    // 0 means a scene file's text follows, 1 is build index 0, and 1001 is index 1000, the highest
    // accepted.
    const uint64_t start = in.Varint();
    if (start == 0) out.scene = in.Text(kMaxText);
    else if (start > 1001) throw ReplayError("start index " + std::to_string(start - 1) + " is out of range");
    else out.startIndex = static_cast<int>(start - 1);
    out.seed = in.Varint();
    out.dt = in.Float();
    out.screen.width = in.Float();
    out.screen.height = in.Float();
    out.insets.left = in.Float();
    out.insets.top = in.Float();
    out.insets.right = in.Float();
    out.insets.bottom = in.Float();
    const uint64_t keys = in.Varint();
    if (keys > kMaxEntries) throw ReplayError("the replay holds too many settings");
    for (uint64_t i = 0; i < keys && !in.Failed(); ++i) {
        std::string key = in.Text(kMaxText);
        const int64_t value = in.Signed();
        if (value < INT32_MIN || value > INT32_MAX) throw ReplayError("setting \"" + key + "\" is out of range");
        out.settings[std::move(key)] = static_cast<int32_t>(value);
    }
    const uint64_t frames = in.Varint();
    if (frames > kMaxFrames) throw ReplayError("the replay is longer than any run");
    // The bound above keeps the count well within 32 bits.
    out.frames = static_cast<uint32_t>(frames);
    const uint64_t inputSize = in.Varint();
    // Reads past the end gave zeros until now, so this one check covers all the fields above. The
    // sizes must match exactly: extra bytes are refused as well as missing ones.
    if (in.Failed() || inputSize != in.Left()) throw ReplayError("the replay is damaged (its parts do not add up)");
    out.input.assign(in.Position(), in.Position() + inputSize);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(out.dt > 0.0f && out.dt <= 1.0f)) throw ReplayError("its frame step is out of range");
    if (!Finite(out.screen.width) || !Finite(out.screen.height) || out.screen.width < 1 || out.screen.height < 1 ||
        out.screen.width > 16384 || out.screen.height > 16384)
        throw ReplayError("its screen size is out of range");
    for (const float v : {out.insets.left, out.insets.top, out.insets.right, out.insets.bottom})
        if (!Finite(v) || v < 0 || v > 16384) throw ReplayError("its safe-area insets are out of range");
    // Runs last, when every field is filled in and within its range.
    ReplayFramePlayer::Check(out);
    return out;
}

std::string ReplayToText(const Replay& replay) { return Base64UrlEncode(EncodeReplay(replay)); }

Replay ReplayFromText(std::string_view text) {
    const auto bytes = Base64UrlDecode(text);
    if (!bytes) throw ReplayError("not a replay (it is not base64url text)");
    return DecodeReplay(*bytes);
}

} // namespace emberlane
