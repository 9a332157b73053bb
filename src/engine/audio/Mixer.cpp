#include "engine/audio/Mixer.hpp"

#include "engine/math/DetMath.hpp"

#include <algorithm>
#include <cmath>

namespace ember::audio {

int Mixer::Play(const float* samples, uint32_t length, const PlayParams& p) {
    if (!samples || length == 0 || !(p.pitch > 0) || !(p.gain > 0)) return -1;
    int chosen = -1;
    for (int i = 0; i < kVoices; ++i)
        if (!voices_[static_cast<std::size_t>(i)].live) {
            chosen = i;
            break;
        }
    if (chosen < 0) {
        for (int i = 0; i < kVoices; ++i) {
            const Voice& v = voices_[static_cast<std::size_t>(i)];
            if (v.priority > p.priority) continue;
            if (chosen < 0) {
                chosen = i;
                continue;
            }
            const Voice& c = voices_[static_cast<std::size_t>(chosen)];
            if (v.priority < c.priority || (v.priority == c.priority && v.serial < c.serial)) chosen = i;
        }
        if (chosen < 0) return -1;
    }
    Voice& v = voices_[static_cast<std::size_t>(chosen)];
    v.samples = samples;
    v.length = length;
    v.position = 0;
    const double pitch = std::clamp(static_cast<double>(p.pitch), 1.0 / 16.0, 16.0);
    v.step = static_cast<uint64_t>(std::llround(pitch * 4294967296.0));
    // Equal power: a sound panned to a side is as loud as in the middle.
    const float pan = std::clamp(p.pan, -1.0f, 1.0f);
    v.left = p.gain * det::Sqrt(0.5f * (1.0f - pan));
    v.right = p.gain * det::Sqrt(0.5f * (1.0f + pan));
    v.priority = p.priority;
    v.serial = ++serial_;
    v.bus = p.bus;
    v.delay = p.delay;
    v.live = true;
    return chosen;
}

void Mixer::StopBus(Bus bus) {
    for (Voice& v : voices_)
        if (v.bus == bus) v.live = false;
}

void Mixer::StopAll() {
    for (Voice& v : voices_) v.live = false;
}

int Mixer::ActiveVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.live ? 1 : 0;
    return n;
}

void Mixer::MixVoice(Voice& v, float* left, float* right, std::size_t frames) {
    const uint64_t end = static_cast<uint64_t>(v.length) << 32;
    std::size_t i = 0;
    if (v.delay > 0) {
        const auto wait = static_cast<uint32_t>(std::min<std::size_t>(v.delay, frames));
        v.delay -= wait;
        i = wait;
    }
    for (; i < frames; ++i) {
        if (v.position >= end) {
            v.live = false;
            return;
        }
        const auto index = static_cast<uint32_t>(v.position >> 32);
        const float frac = static_cast<float>(static_cast<uint32_t>(v.position)) * (1.0f / 4294967296.0f);
        const float a = v.samples[index];
        const float b = index + 1 < v.length ? v.samples[index + 1] : 0.0f;
        const float s = a + (b - a) * frac;
        left[i] += s * v.left;
        right[i] += s * v.right;
        v.position += v.step;
    }
}

void Mixer::Render(int16_t* out, std::size_t frames) {
    // About 50 ms to follow a new music gain, about 150 ms for the limiter to let go.
    constexpr float kMusicFollow = 1.0f / 2400.0f;
    constexpr float kRelease = 1.0f / 7200.0f;
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlock);
        std::fill_n(cueL_.begin(), n, 0.0f);
        std::fill_n(cueR_.begin(), n, 0.0f);
        std::fill_n(musL_.begin(), n, 0.0f);
        std::fill_n(musR_.begin(), n, 0.0f);
        for (Voice& v : voices_) {
            if (!v.live) continue;
            if (v.bus == Bus::Music) MixVoice(v, musL_.data(), musR_.data(), n);
            else MixVoice(v, cueL_.data(), cueR_.data(), n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            musicGain_ += (musicTarget_ - musicGain_) * kMusicFollow;
            float l = cueL_[i] + musL_[i] * musicGain_;
            float r = cueR_[i] + musR_[i] * musicGain_;
            // Instant attack, slow release: no sample ever leaves above the ceiling.
            const float peak = std::max(std::fabs(l), std::fabs(r));
            limiterGain_ += (1.0f - limiterGain_) * kRelease;
            if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
            l *= limiterGain_;
            r *= limiterGain_;
            for (float x : {l, r}) {
                const float scaled = std::clamp(x * 32767.0f, -32767.0f, 32767.0f);
                const auto q = static_cast<int16_t>(scaled >= 0 ? scaled + 0.5f : scaled - 0.5f);
                peak_ = std::max<int32_t>(peak_, q < 0 ? -static_cast<int32_t>(q) : q);
                *out++ = q;
            }
        }
        frames -= n;
    }
}

} // namespace ember::audio
