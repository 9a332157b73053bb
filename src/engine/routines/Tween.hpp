#pragma once
// Playing a value along a curve over a duration, as a routine to await or start:
//
//   co_await ember::tween::LocalScale(flame, Vec3::Zero(), 1.0f);
//   co_await ember::tween::Value(0.0f, 1.0f, 0.5f, [&](float a) { fade.SetAlpha(a); },
//                                {.curve = &_fadeCurve});
//
// The step order is the game's: each step first adds the frame time, then evaluates
// the curve at elapsed / duration and writes; the loop ends once the elapsed time has
// reached the duration, and the step after that writes the exact end value. So 0 to
// 0.5 over 0.5 s at 0.125 s frames writes 0.125, 0.25, 0.375, 0.5 and then 0.5 again.
// TweenOptions expresses the other orders some components need.
//
// A tween holds what it writes to by reference: start it bound to those objects (see
// Timeline.hpp) or await it from a routine that is. The curve, if any, must outlive
// the tween; copy it into the routine first when its owner may go away sooner. Steps
// allocate nothing: the setter lives in the routine's pooled frame.
#include "engine/Engine.hpp"
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Quat.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scene/Transform.hpp"

#include <algorithm>
#include <type_traits>

namespace ember {

enum class TweenOrder {
    AddThenEvaluate, // add the frame time, then evaluate and write (the first write has moved)
    EvaluateThenAdd, // evaluate and write, then add the frame time (the first write is the start)
};

struct TweenOptions {
    // Eased progress = curve(elapsed / duration); none is linear. Elapsed / duration is
    // handed to the curve as it is, so it may pass 1 on the last step.
    const AnimationCurve* curve = nullptr;
    // Clamp the eased progress to [0, 1]. Off, a curve above 1 overshoots the end value
    // and a linear tween's last step passes the end by a frame's share.
    bool clamp = true;
    TweenOrder order = TweenOrder::AddThenEvaluate;
    // Write the exact end value on the step after the elapsed time reaches the duration.
    bool writeEnd = true;
};

namespace tween {

// The eased progress at `elapsed` of `duration`.
inline float Progress(float elapsed, float duration, const TweenOptions& options) {
    const float x = elapsed / duration;
    const float p = options.curve ? options.curve->Evaluate(x) : x;
    return options.clamp ? std::clamp(p, 0.0f, 1.0f) : p;
}

inline float Interpolate(float a, float b, float p) { return a + (b - a) * p; }
inline Vec3 Interpolate(Vec3 a, Vec3 b, float p) { return a + (b - a) * p; }
inline Color Interpolate(Color a, Color b, float p) {
    return {Interpolate(a.r, b.r, p), Interpolate(a.g, b.g, p), Interpolate(a.b, b.b, p), Interpolate(a.a, b.a, p)};
}
inline Quat Interpolate(Quat a, Quat b, float p) { return Quat::SlerpUnclamped(a, b, p); }

// The primitive: calls step(p) with the eased progress once a frame; with writeEnd,
// step(1) on the step after the end. For tweens whose ends move while they play. A
// step that returns bool stops the tween at once, end step included, by returning false.
template <class Step>
Routine Steps(float duration, Step step, TweenOptions options = {}) {
    constexpr bool kCanStop = std::is_same_v<decltype(step(0.0f)), bool>;
    float t = 0;
    while (t < duration) {
        if (options.order == TweenOrder::AddThenEvaluate) t += Time().deltaTime;
        if constexpr (kCanStop) {
            if (!step(Progress(t, duration, options))) co_return;
        } else {
            step(Progress(t, duration, options));
        }
        if (options.order == TweenOrder::EvaluateThenAdd) t += Time().deltaTime;
        co_await NextFrame{};
    }
    if (options.writeEnd) (void)step(1.0f);
}

// `from` to `to`: writes set(Interpolate(from, to, p)) each step and set(to) at the end.
template <class T, class Set>
Routine Value(T from, T to, float duration, Set set, TweenOptions options = {}) {
    const bool writeEnd = options.writeEnd;
    options.writeEnd = false;
    co_await Steps(duration, [&](float p) { set(Interpolate(from, to, p)); }, options);
    if (writeEnd) set(to);
}

// Each step moves from wherever the value is now: set(Interpolate(get(), to, p)), and
// set(to) at the end. With an eased p this closes in on a target that the value may
// also be pushed away from meanwhile (a bump that swells on top of another).
template <class Get, class Set, class T>
Routine Chase(Get get, Set set, T to, float duration, TweenOptions options = {}) {
    const bool writeEnd = options.writeEnd;
    options.writeEnd = false;
    co_await Steps(duration, [&](float p) { set(Interpolate(get(), to, p)); }, options);
    if (writeEnd) set(to);
}

// From wherever the value is when the tween starts.
inline Routine LocalPosition(Transform& target, Vec3 to, float duration, TweenOptions options = {}) {
    return Value(target.LocalPosition(), to, duration, [&target](Vec3 v) { target.SetLocalPosition(v); }, options);
}
inline Routine Position(Transform& target, Vec3 to, float duration, TweenOptions options = {}) {
    return Value(target.Position(), to, duration, [&target](Vec3 v) { target.SetPosition(v); }, options);
}
inline Routine LocalScale(Transform& target, Vec3 to, float duration, TweenOptions options = {}) {
    return Value(target.LocalScale(), to, duration, [&target](Vec3 v) { target.SetLocalScale(v); }, options);
}
inline Routine LocalRotation(Transform& target, Quat to, float duration, TweenOptions options = {}) {
    return Value(target.LocalRotation(), to, duration, [&target](Quat q) { target.SetLocalRotation(q); }, options);
}
inline Routine Rotation(Transform& target, Quat to, float duration, TweenOptions options = {}) {
    return Value(target.Rotation(), to, duration, [&target](Quat q) { target.SetRotation(q); }, options);
}
// Anything with GetColor()/SetColor(Color), or SetAlpha(float): images, texts, fades.
template <class Target>
Routine Colour(Target& target, Color to, float duration, TweenOptions options = {}) {
    return Value(target.GetColor(), to, duration, [&target](Color c) { target.SetColor(c); }, options);
}
template <class Target>
Routine Alpha(Target& target, float from, float to, float duration, TweenOptions options = {}) {
    return Value(from, to, duration, [&target](float a) { target.SetAlpha(a); }, options);
}

// Game-time wait, as a routine to put in a sequence.
inline Routine Wait(float seconds) { co_await Seconds{seconds}; }

// Runs the routines one after another, each to its end.
template <class... Routines>
Routine Sequence(Routines... routines) {
    ((co_await std::move(routines)), ...);
}

} // namespace tween
} // namespace ember
