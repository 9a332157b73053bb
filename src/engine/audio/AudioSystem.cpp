#include "engine/audio/AudioSystem.hpp"

#include "engine/audio/AudioMath.hpp"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ember::audio {

namespace {
// The music bus's level, and how far it drops while ducked (the instruments' own gains
// keep it well below the cues).
constexpr float kMusicLevel = 1.0f;
constexpr float kDuckedLevel = 0.3f;
} // namespace

AudioSystem::AudioSystem(uint64_t seed) : variation_(seed, 0x5eed0fa0d10ull) {}

void AudioSystem::Cue(std::string_view cue, SoundId sound, const CueParams& p) {
    if (cueObserver_) cueObserver_(cue);
    if (!soundOn_ || sound == kNoSound || sound >= static_cast<SoundId>(bank_.Size())) return;
    const Sound& s = bank_.Get(sound);
    // Drawn only for a sound that plays: the generator is the audio's own, so whether a
    // draw happens changes nothing but the mix.
    const float percent = s.vary > 0 ? variation_.Range(-s.vary, s.vary) : 0.0f;
    const double ratio = SemitonesToRatio(static_cast<double>(p.semitones)) * (1.0 + static_cast<double>(percent) / 100.0);
    PlayParams play;
    play.gain = p.gain;
    play.pitch = static_cast<float>(ratio);
    play.pan = p.pan;
    play.priority = s.priority;
    play.bus = Bus::Cue;
    bank_.Want(sound);
    mixer_.Play(bank_.Storage(sound), static_cast<uint32_t>(s.length), play);
}

void AudioSystem::Note(SoundId sound, float hz, float gain, double at) {
    if (!musicOn_ || sound == kNoSound || sound >= static_cast<SoundId>(bank_.Size())) return;
    const Sound& s = bank_.Get(sound);
    PlayParams play;
    play.gain = gain;
    play.pitch = hz / s.rootHz;
    play.priority = 0; // music gives way to any cue
    play.bus = Bus::Music;
    const long long start = std::llround(at * kSampleRate);
    play.delay = start > static_cast<long long>(framesRendered_)
                     ? static_cast<uint32_t>(std::min<long long>(start - static_cast<long long>(framesRendered_), kSampleRate))
                     : 0u;
    bank_.Want(sound);
    mixer_.Play(bank_.Storage(sound), static_cast<uint32_t>(s.length), play);
}

void AudioSystem::SetMusicOn(bool on) {
    musicOn_ = on;
    if (!on) mixer_.StopBus(Bus::Music);
}

void AudioSystem::SetDucked(bool ducked) {
    mixer_.SetMusicGain(ducked ? kDuckedLevel : kMusicLevel);
}

void AudioSystem::RenderUntil(double seconds) {
    // The sounds first played since the last mix, before any voice reads them.
    if (bank_.AnyWanted()) bank_.RenderWanted();
    const auto target = static_cast<uint64_t>(std::max<long long>(0, std::llround(seconds * kSampleRate)));
    while (framesRendered_ < target) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(target - framesRendered_, block_.size() / 2));
        if (mixer_.Render(block_.data(), n) && pendingCount_ == 0 && n % 2 == 0) HashSilence(n / 2);
        else HashSamples(block_.data(), 2 * n);
        if (output_) output_(block_.data(), n);
        framesRendered_ += n;
    }
    if (renderAhead_ > 0) bank_.RenderAhead(renderAhead_);
}

namespace {
constexpr uint64_t kPrime = 1099511628211ull;
constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr std::size_t kLanes = AudioSystem::kHashLanes;

uint64_t Word(const int16_t* samples) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, samples, sizeof word); // the first sample in the low bits
    } else {
        for (std::size_t k = 0; k < 4; ++k) word |= static_cast<uint64_t>(static_cast<uint16_t>(samples[k])) << (16 * k);
    }
    return word;
}
} // namespace

void AudioSystem::Fold(uint64_t word) {
    uint64_t& lane = lanes_[words_ % kLanes];
    lane = (lane ^ word) * kPrime;
    ++words_;
}

void AudioSystem::HashSamples(const int16_t* samples, std::size_t count) {
    std::size_t i = 0;
    // Four samples make a word, however the frames were cut into blocks.
    for (; i < count && pendingCount_ != 0; ++i) Pend(samples[i]);
    // Up to the first lane, then four words a round, each lane's chain of multiplies
    // independent of the others'.
    for (; i + 4 <= count && words_ % kLanes != 0; i += 4) Fold(Word(samples + i));
    uint64_t h0 = lanes_[0], h1 = lanes_[1], h2 = lanes_[2], h3 = lanes_[3];
    for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
        h0 = (h0 ^ Word(samples + i)) * kPrime;
        h1 = (h1 ^ Word(samples + i + 4)) * kPrime;
        h2 = (h2 ^ Word(samples + i + 8)) * kPrime;
        h3 = (h3 ^ Word(samples + i + 12)) * kPrime;
        words_ += kLanes;
    }
    lanes_ = {h0, h1, h2, h3};
    for (; i + 4 <= count; i += 4) Fold(Word(samples + i));
    for (; i < count; ++i) Pend(samples[i]);
}

void AudioSystem::HashSilence(std::size_t words) {
    // (h ^ 0) * p, once for each of a lane's words: h * p^count, the power by squaring.
    for (std::size_t k = 0; k < kLanes; ++k) {
        const std::size_t lane = (words_ + k) % kLanes;
        const std::size_t count = words > k ? (words - k + kLanes - 1) / kLanes : 0;
        uint64_t power = 1, base = kPrime;
        for (std::size_t c = count; c > 0; c >>= 1) {
            if (c & 1) power *= base;
            base *= base;
        }
        lanes_[lane] *= power;
    }
    words_ += words;
}

void AudioSystem::Pend(int16_t sample) {
    pendingWord_ |= static_cast<uint64_t>(static_cast<uint16_t>(sample)) << (16 * pendingCount_);
    if (++pendingCount_ == 4) {
        Fold(pendingWord_);
        pendingWord_ = 0;
        pendingCount_ = 0;
    }
}

uint64_t AudioSystem::Hash() const {
    uint64_t hash = kOffset;
    for (uint64_t lane : lanes_) hash = (hash ^ lane) * kPrime;
    // A last word of fewer than four samples counts with its length.
    if (pendingCount_ == 0) return hash;
    return ((hash ^ pendingWord_) * kPrime) ^ pendingCount_;
}

std::string AudioSystem::HashHex() const {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, Hash());
    return buf;
}

} // namespace ember::audio
