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
} // namespace

void AudioSystem::HashSamples(const int16_t* samples, std::size_t count) {
    std::size_t i = 0;
    // Four samples make a word, however the frames were cut into blocks.
    for (; i < count && pendingCount_ != 0; ++i) Pend(samples[i]);
    uint64_t hash = hash_;
    for (; i + 4 <= count; i += 4) {
        uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, samples + i, sizeof word); // the first sample in the low bits
        } else {
            for (std::size_t k = 0; k < 4; ++k)
                word |= static_cast<uint64_t>(static_cast<uint16_t>(samples[i + k])) << (16 * k);
        }
        hash = (hash ^ word) * kPrime;
    }
    hash_ = hash;
    for (; i < count; ++i) Pend(samples[i]);
}

void AudioSystem::HashSilence(std::size_t words) {
    // (h ^ 0) * p, `words` times: h * p^words, the power by squaring.
    uint64_t power = 1, base = kPrime;
    for (std::size_t k = words; k > 0; k >>= 1) {
        if (k & 1) power *= base;
        base *= base;
    }
    hash_ *= power;
}

void AudioSystem::Pend(int16_t sample) {
    pendingWord_ |= static_cast<uint64_t>(static_cast<uint16_t>(sample)) << (16 * pendingCount_);
    if (++pendingCount_ == 4) {
        hash_ = (hash_ ^ pendingWord_) * kPrime;
        pendingWord_ = 0;
        pendingCount_ = 0;
    }
}

uint64_t AudioSystem::Hash() const {
    // A last word of fewer than four samples counts with its length.
    if (pendingCount_ == 0) return hash_;
    return ((hash_ ^ pendingWord_) * kPrime) ^ pendingCount_;
}

std::string AudioSystem::HashHex() const {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, Hash());
    return buf;
}

} // namespace ember::audio
