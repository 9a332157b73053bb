#include "engine/audio/Mixer.hpp"

#include "engine/math/DetMath.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ember::audio {

namespace {
// To 16 bits, rounded half away from nought, full scale clipped. Branch-free, so the
// block's loop runs on vectors.
int32_t Quantize(float x) {
    const float scaled = std::min(std::max(x * 32767.0f, -32767.0f), 32767.0f);
    return static_cast<int32_t>(scaled + std::copysign(0.5f, scaled));
}
} // namespace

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
    std::size_t i = 0;
    if (v.delay > 0) {
        const auto wait = static_cast<uint32_t>(std::min<std::size_t>(v.delay, frames));
        v.delay -= wait;
        i = wait;
    }
    const uint64_t end = static_cast<uint64_t>(v.length) << 32;
    // While the next sample exists too, with no test in the loop: the frames until the
    // position reaches the last sample, counted once.
    const uint64_t lastWhole = static_cast<uint64_t>(v.length - 1) << 32;
    if (v.position < lastWhole) {
        const uint64_t steps = (lastWhole - v.position + v.step - 1) / v.step;
        const std::size_t n = i + static_cast<std::size_t>(std::min<uint64_t>(steps, frames - i));
        const float* samples = v.samples;
        const float gl = v.left, gr = v.right;
        uint64_t pos = v.position;
        const uint64_t step = v.step;
        for (; i < n; ++i) {
            const auto index = static_cast<uint32_t>(pos >> 32);
            const float frac = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
            const float a = samples[index];
            const float s = a + (samples[index + 1] - a) * frac;
            left[i] += s * gl;
            right[i] += s * gr;
            pos += step;
        }
        v.position = pos;
    }
    // The last sample fades to nothing over its step, as if a silent one followed.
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
        bool music = false;
        for (const Voice& v : voices_) music = music || (v.live && v.bus == Bus::Music);
        if (music) {
            std::fill_n(musL_.begin(), n, 0.0f);
            std::fill_n(musR_.begin(), n, 0.0f);
        }
        for (Voice& v : voices_) {
            if (!v.live) continue;
            if (v.bus == Bus::Music) MixVoice(v, musL_.data(), musR_.data(), n);
            else MixVoice(v, cueL_.data(), cueR_.data(), n);
        }
        // The music's gain, where it still moves, and the music summed onto the cues.
        // A gain that has arrived (its next step rounds to nothing) stays put for the
        // block, exactly as stepping it sample by sample would leave it.
        if ((musicTarget_ - musicGain_) * kMusicFollow != 0.0f) {
            for (std::size_t i = 0; i < n; ++i) {
                musicGain_ += (musicTarget_ - musicGain_) * kMusicFollow;
                if (music) {
                    cueL_[i] += musL_[i] * musicGain_;
                    cueR_[i] += musR_[i] * musicGain_;
                }
            }
        } else if (music) {
            const float gain = musicGain_;
            for (std::size_t i = 0; i < n; ++i) {
                cueL_[i] += musL_[i] * gain;
                cueR_[i] += musR_[i] * gain;
            }
        }
        int over = 0;
        for (std::size_t i = 0; i < n; ++i) over |= static_cast<int>(std::fabs(cueL_[i]) > kCeiling) | static_cast<int>(std::fabs(cueR_[i]) > kCeiling);
        // Instant attack, slow release: no sample ever leaves above the ceiling. A
        // limiter at rest under a block that stays below the ceiling has nothing to do.
        if (limiterGain_ != 1.0f || over != 0)
            for (std::size_t i = 0; i < n; ++i) {
                const float peak = std::max(std::fabs(cueL_[i]), std::fabs(cueR_[i]));
                limiterGain_ += (1.0f - limiterGain_) * kRelease;
                if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
                cueL_[i] *= limiterGain_;
                cueR_[i] *= limiterGain_;
            }
        int32_t peak = peak_;
        for (std::size_t i = 0; i < n; ++i) {
            const int32_t l = Quantize(cueL_[i]), r = Quantize(cueR_[i]);
            peak = std::max(peak, std::max(std::abs(l), std::abs(r)));
            out[2 * i] = static_cast<int16_t>(l);
            out[2 * i + 1] = static_cast<int16_t>(r);
        }
        peak_ = peak;
        out += 2 * n;
        frames -= n;
    }
}

} // namespace ember::audio
