#include "engine/audio/Mixer.hpp"

#include "engine/math/DetMath.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ember::audio {

namespace {
// Four floats, added and multiplied lane by lane (plain IEEE operations, each lane
// rounded exactly as a single float would be).
using Floats4 = float __attribute__((vector_size(16)));

// To 16 bits, rounded half away from nought, full scale clipped. Branch-free, so the
// block's loop runs on vectors.
int32_t Quantize(float x) {
    const float scaled = std::min(std::max(x * 32767.0f, -32767.0f), 32767.0f);
    return static_cast<int32_t>(scaled + std::copysign(0.5f, scaled));
}

// A voice's frame onto a bus: added to what is there, or, for the block's first voice
// on the bus, written in place of a cleared buffer. The two differ only where the
// frame is nought and then only in its sign, which no later step turns into a
// difference of sample (sums, products with finite gains, magnitudes and rounding to
// 16 bits all treat -0 as 0).
template <bool Fresh>
void Put(float& to, float value) {
    if constexpr (Fresh) to = value;
    else to += value;
}

// Put for four frames, lane by lane.
template <bool Fresh>
void Put4(float* to, Floats4 value) {
    if constexpr (!Fresh) {
        Floats4 was;
        std::memcpy(&was, to, sizeof was);
        value = was + value;
    }
    std::memcpy(to, &value, sizeof value);
}

#if defined(__SSE2__)
// Quantize for four frames at a time, interleaved into 16-bit pairs, with the block's
// peak: the same operations lane by lane (the clamps take their operands in the order
// std::min and std::max do), and the packing to 16 bits never saturates, every value
// being within full scale already. Returns the
// frames done; the rest are left to Quantize.
std::size_t QuantizeBlock(const float* left, const float* right, std::size_t n, int16_t* out, int32_t& peak) {
    const __m128 scale = _mm_set1_ps(32767.0f), low = _mm_set1_ps(-32767.0f), high = _mm_set1_ps(32767.0f);
    const __m128 half = _mm_set1_ps(0.5f), sign = _mm_set1_ps(-0.0f);
    const __m128i zero = _mm_setzero_si128();
    __m128i top = zero;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 l = _mm_mul_ps(_mm_loadu_ps(left + i), scale);
        __m128 r = _mm_mul_ps(_mm_loadu_ps(right + i), scale);
        l = _mm_min_ps(high, _mm_max_ps(low, l));
        r = _mm_min_ps(high, _mm_max_ps(low, r));
        l = _mm_add_ps(l, _mm_or_ps(_mm_and_ps(l, sign), half));
        r = _mm_add_ps(r, _mm_or_ps(_mm_and_ps(r, sign), half));
        const __m128i li = _mm_cvttps_epi32(l), ri = _mm_cvttps_epi32(r);
        const __m128i pairs = _mm_packs_epi32(_mm_unpacklo_epi32(li, ri), _mm_unpackhi_epi32(li, ri));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), pairs);
        top = _mm_max_epi16(top, _mm_max_epi16(pairs, _mm_sub_epi16(zero, pairs)));
    }
    alignas(16) int16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), top);
    for (int16_t lane : lanes) peak = std::max(peak, static_cast<int32_t>(lane));
    return i;
}
#endif

// A block's buses for its last pass: the cues (or none), the music (or none) and its
// gain, one for the block or one a frame.
enum class Gain { None, Steady, Moving };
struct Sums {
    const float *cueL, *cueR, *musL, *musR, *gains;
    float gain;
};

// The sum of frame i on one side: the cues plus the music times its gain, as summing
// the music onto a cleared cue bus gives it (with no cue, the sign of a nought aside).
template <bool Cues, Gain G>
float SumAt(const float* cue, const float* music, const Sums& s, std::size_t i) {
    if constexpr (G == Gain::None) return cue[i];
    else {
        const float m = music[i] * (G == Gain::Moving ? s.gains[i] : s.gain);
        if constexpr (Cues) return cue[i] + m;
        else return m;
    }
}

// The block's last pass while the limiter rests: each frame's sums rounded to 16 bits
// (as Quantize does, the clamp left out: it changes nothing at or under the ceiling)
// and interleaved into out. Returns the largest magnitude of the sums, so the caller
// keeps the block only when no sum rose above the ceiling. Same: the right side's
// buses are the left's (every voice centred), so each frame's sum is worked out once.
template <bool Same, bool Cues, Gain G>
float Finish(const Sums& s, std::size_t n, int16_t* out) {
    float top = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32767.0f), half = _mm_set1_ps(0.5f), sign = _mm_set1_ps(-0.0f);
    __m128 tops = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) {
        __m128 l, r = _mm_setzero_ps();
        if constexpr (G == Gain::None) {
            l = _mm_loadu_ps(s.cueL + i);
            if constexpr (!Same) r = _mm_loadu_ps(s.cueR + i);
        } else {
            const __m128 g = G == Gain::Moving ? _mm_loadu_ps(s.gains + i) : _mm_set1_ps(s.gain);
            l = _mm_mul_ps(_mm_loadu_ps(s.musL + i), g);
            if constexpr (!Same) r = _mm_mul_ps(_mm_loadu_ps(s.musR + i), g);
            if constexpr (Cues) {
                l = _mm_add_ps(_mm_loadu_ps(s.cueL + i), l);
                if constexpr (!Same) r = _mm_add_ps(_mm_loadu_ps(s.cueR + i), r);
            }
        }
        if constexpr (Same) {
            tops = _mm_max_ps(tops, _mm_andnot_ps(sign, l));
            l = _mm_mul_ps(l, scale);
            l = _mm_add_ps(l, _mm_or_ps(_mm_and_ps(l, sign), half));
            const __m128i li = _mm_cvttps_epi32(l);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                             _mm_packs_epi32(_mm_unpacklo_epi32(li, li), _mm_unpackhi_epi32(li, li)));
            continue;
        }
        tops = _mm_max_ps(tops, _mm_max_ps(_mm_andnot_ps(sign, l), _mm_andnot_ps(sign, r)));
        l = _mm_mul_ps(l, scale);
        r = _mm_mul_ps(r, scale);
        l = _mm_add_ps(l, _mm_or_ps(_mm_and_ps(l, sign), half));
        r = _mm_add_ps(r, _mm_or_ps(_mm_and_ps(r, sign), half));
        const __m128i li = _mm_cvttps_epi32(l), ri = _mm_cvttps_epi32(r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                         _mm_packs_epi32(_mm_unpacklo_epi32(li, ri), _mm_unpackhi_epi32(li, ri)));
    }
    tops = _mm_max_ps(tops, _mm_movehl_ps(tops, tops));
    tops = _mm_max_ss(tops, _mm_shuffle_ps(tops, tops, 1));
    top = _mm_cvtss_f32(tops);
#endif
    for (; i < n; ++i) {
        const float l = SumAt<Cues, G>(s.cueL, s.musL, s, i), r = SumAt<Cues, G>(s.cueR, s.musR, s, i);
        top = std::max(top, std::max(std::fabs(l), std::fabs(r)));
        const float sl = l * 32767.0f, sr = r * 32767.0f;
        out[2 * i] = static_cast<int16_t>(static_cast<int32_t>(sl + std::copysign(0.5f, sl)));
        out[2 * i + 1] = static_cast<int16_t>(static_cast<int32_t>(sr + std::copysign(0.5f, sr)));
    }
    return top;
}

// Finish for the block's buses: which of them play, and whether the music's gain moves.
template <bool Same>
float FinishBlock(const Sums& s, bool cue, bool music, bool moving, std::size_t n, int16_t* out) {
    if (!cue) return moving ? Finish<Same, false, Gain::Moving>(s, n, out) : Finish<Same, false, Gain::Steady>(s, n, out);
    if (!music) return Finish<Same, true, Gain::None>(s, n, out);
    return moving ? Finish<Same, true, Gain::Moving>(s, n, out) : Finish<Same, true, Gain::Steady>(s, n, out);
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
    // A float pitch of at least 1/16 has no bit below 2^-27, so the step (and every
    // position, from 0) is a whole multiple of 32: the mixing relies on it being even.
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

template <bool Fresh, bool Mono>
void Mixer::MixVoice(Voice& v, float* left, float* right, std::size_t frames) {
    std::size_t i = 0;
    if (v.delay > 0) {
        const auto wait = static_cast<uint32_t>(std::min<std::size_t>(v.delay, frames));
        v.delay -= wait;
        i = wait;
        if constexpr (Fresh) {
            std::fill_n(left, i, 0.0f);
            if constexpr (!Mono) std::fill_n(right, i, 0.0f);
        }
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
        // Four frames at a time: the samples are fetched where each frame's own position
        // falls, the arithmetic runs on vectors, each lane exactly the operations of one
        // frame below.
        const Floats4 gl4 = {gl, gl, gl, gl}, gr4 = {gr, gr, gr, gr};
#if defined(__SSE2__)
        // The positions' low words (the fractions) step on in a vector of their own: a
        // low word wraps as the whole position's does.
        __m128i words = _mm_set_epi32(static_cast<int>(static_cast<uint32_t>(pos + 3 * step)),
                                      static_cast<int>(static_cast<uint32_t>(pos + 2 * step)),
                                      static_cast<int>(static_cast<uint32_t>(pos + step)),
                                      static_cast<int>(static_cast<uint32_t>(pos)));
        const __m128i wordStep = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(4 * step)));
#endif
        for (; i + 4 <= n; i += 4) {
            const uint64_t p1 = pos + step, p2 = p1 + step, p3 = p2 + step;
            const auto i0 = static_cast<uint32_t>(pos >> 32), i1 = static_cast<uint32_t>(p1 >> 32),
                       i2 = static_cast<uint32_t>(p2 >> 32), i3 = static_cast<uint32_t>(p3 >> 32);
#if defined(__SSE2__)
            // Each frame's two samples in one load, then the firsts and the seconds apart.
            const __m128 pairs01 = _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i0)),
                                                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i1))));
            const __m128 pairs23 = _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i2)),
                                                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i3))));
            const Floats4 a = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
            const Floats4 b = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
            // A low word as a fraction: every position is even (see Play), so half the
            // word is a whole number below 2^31, and converting it as a signed word
            // rounds exactly as converting the word does, one exponent lower.
            const Floats4 frac = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(words, 1)), _mm_set1_ps(1.0f / 2147483648.0f));
            words = _mm_add_epi32(words, wordStep);
#else
            const Floats4 a = {samples[i0], samples[i1], samples[i2], samples[i3]};
            const Floats4 b = {samples[i0 + 1], samples[i1 + 1], samples[i2 + 1], samples[i3 + 1]};
            const Floats4 whole = {static_cast<float>(static_cast<uint32_t>(pos)), static_cast<float>(static_cast<uint32_t>(p1)),
                                   static_cast<float>(static_cast<uint32_t>(p2)), static_cast<float>(static_cast<uint32_t>(p3))};
            const Floats4 frac = whole * (1.0f / 4294967296.0f);
#endif
            const Floats4 s4 = a + (b - a) * frac;
            Put4<Fresh>(left + i, s4 * gl4);
            if constexpr (!Mono) Put4<Fresh>(right + i, s4 * gr4);
            pos = p3 + step;
        }
        for (; i < n; ++i) {
            const auto index = static_cast<uint32_t>(pos >> 32);
            const float frac = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
            const float a = samples[index];
            const float s = a + (samples[index + 1] - a) * frac;
            Put<Fresh>(left[i], s * gl);
            if constexpr (!Mono) Put<Fresh>(right[i], s * gr);
            pos += step;
        }
        v.position = pos;
    }
    // The last sample fades to nothing over its step, as if a silent one followed.
    for (; i < frames; ++i) {
        if (v.position >= end) {
            v.live = false;
            break;
        }
        const auto index = static_cast<uint32_t>(v.position >> 32);
        const float frac = static_cast<float>(static_cast<uint32_t>(v.position)) * (1.0f / 4294967296.0f);
        const float a = v.samples[index];
        const float b = index + 1 < v.length ? v.samples[index + 1] : 0.0f;
        const float s = a + (b - a) * frac;
        Put<Fresh>(left[i], s * v.left);
        if constexpr (!Mono) Put<Fresh>(right[i], s * v.right);
        v.position += v.step;
    }
    if constexpr (Fresh) {
        std::fill(left + i, left + frames, 0.0f);
        if constexpr (!Mono) std::fill(right + i, right + frames, 0.0f);
    }
}

namespace {
// About 50 ms to follow a new music gain, about 150 ms for the limiter to let go.
constexpr float kMusicFollow = 1.0f / 2400.0f;
constexpr float kRelease = 1.0f / 7200.0f;
} // namespace

bool Mixer::MusicGainMoves() const {
    // The gain's next step leaves it where it is: so will every later one, until the
    // target changes, exactly as stepping it sample by sample would.
    return musicGain_ + (musicTarget_ - musicGain_) * kMusicFollow != musicGain_;
}

void Mixer::StepMusicGain(std::size_t n) {
    std::size_t i = 0;
    for (; i < n; ++i) {
        const float next = musicGain_ + (musicTarget_ - musicGain_) * kMusicFollow;
        if (next == musicGain_) break;
        musicGain_ = next;
        gains_[i] = next;
    }
    for (std::size_t k = i; k < n; ++k) gains_[k] = musicGain_;
}

bool Mixer::Render(int16_t* out, std::size_t frames) {
    bool silent = true;
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlock);
        bool cue = false, music = false, cueMono = true, musicMono = true;
        for (const Voice& v : voices_) {
            if (!v.live) continue;
            (v.bus == Bus::Music ? music : cue) = true;
            (v.bus == Bus::Music ? musicMono : cueMono) &= v.left == v.right;
        }
        // No voice and a limiter at rest: silence, the same samples as mixing nothing
        // would give, only the music's gain still moving on as it would.
        if (!cue && !music && limiterGain_ == 1.0f) {
            if (MusicGainMoves()) StepMusicGain(n);
            std::fill_n(out, 2 * n, int16_t{0});
            out += 2 * n;
            frames -= n;
            continue;
        }
        silent = false;
        // The first voice on a bus writes the block in place of clearing it first.
        bool cueFresh = true, musicFresh = true;
        for (Voice& v : voices_) {
            if (!v.live) continue;
            const bool onMusic = v.bus == Bus::Music;
            bool& fresh = onMusic ? musicFresh : cueFresh;
            float* l = onMusic ? musL_.data() : cueL_.data();
            float* r = onMusic ? musR_.data() : cueR_.data();
            if (onMusic ? musicMono : cueMono) {
                if (fresh) MixVoice<true, true>(v, l, r, n);
                else MixVoice<false, true>(v, l, r, n);
            } else {
                if (fresh) MixVoice<true, false>(v, l, r, n);
                else MixVoice<false, false>(v, l, r, n);
            }
            fresh = false;
        }
        const bool moving = MusicGainMoves();
        if (moving) StepMusicGain(n);
        if (limiterGain_ == 1.0f) {
            // The limiter at rest: one pass sums, rounds and writes the block, and keeps
            // it only if no sum rose above the ceiling (else the pass below redoes it).
            const Sums sums{cueL_.data(), (cueMono ? cueL_ : cueR_).data(), musL_.data(), (musicMono ? musL_ : musR_).data(),
                            gains_.data(), musicGain_};
            const float top = (!cue || cueMono) && (!music || musicMono) ? FinishBlock<true>(sums, cue, music, moving, n, out)
                                                                         : FinishBlock<false>(sums, cue, music, moving, n, out);
            if (!(top > kCeiling)) {
                // Rounding is odd and never decreases, so the largest magnitude rounded
                // is the largest rounded magnitude.
                peak_ = std::max(peak_, Quantize(top));
                out += 2 * n;
                frames -= n;
                continue;
            }
        }
        if (!cue) {
            std::fill_n(cueL_.begin(), n, 0.0f);
            std::fill_n(cueR_.begin(), n, 0.0f);
        } else if (cueMono) {
            std::copy_n(cueL_.begin(), n, cueR_.begin());
        }
        if (music && musicMono) std::copy_n(musL_.begin(), n, musR_.begin());
        // The music's gain, where it still moves, and the music summed onto the cues.
        if (music && moving) {
            for (std::size_t i = 0; i < n; ++i) {
                cueL_[i] += musL_[i] * gains_[i];
                cueR_[i] += musR_[i] * gains_[i];
            }
        } else if (music) {
            const float gain = musicGain_;
            for (std::size_t i = 0; i < n; ++i) {
                cueL_[i] += musL_[i] * gain;
                cueR_[i] += musR_[i] * gain;
            }
        }
        // Instant attack, slow release: no sample ever leaves above the ceiling.
        for (std::size_t i = 0; i < n; ++i) {
            const float peak = std::max(std::fabs(cueL_[i]), std::fabs(cueR_[i]));
            limiterGain_ += (1.0f - limiterGain_) * kRelease;
            if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
            cueL_[i] *= limiterGain_;
            cueR_[i] *= limiterGain_;
        }
        int32_t peak = peak_;
        std::size_t i = 0;
#if defined(__SSE2__)
        i = QuantizeBlock(cueL_.data(), cueR_.data(), n, out, peak);
#endif
        for (; i < n; ++i) {
            const int32_t l = Quantize(cueL_[i]), r = Quantize(cueR_[i]);
            peak = std::max(peak, std::max(std::abs(l), std::abs(r)));
            out[2 * i] = static_cast<int16_t>(l);
            out[2 * i + 1] = static_cast<int16_t>(r);
        }
        peak_ = peak;
        out += 2 * n;
        frames -= n;
    }
    return silent;
}

} // namespace ember::audio
