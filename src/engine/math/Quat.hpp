#pragma once
// Unit quaternion for orientations. Euler angles are in degrees and applied in the
// order z, then x, then y (roll, pitch, yaw), which is what level designers expect
// when they type a heading into a scene file.
#include "engine/math/Vec3.hpp"

namespace ember {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat FromEuler(Vec3 degrees);
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Orientation whose forward (+z) looks along `forward`, with `up` as the up hint.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static Quat Slerp(Quat a, Quat b, float t);       // t clamped to 0..1
    static Quat SlerpUnclamped(Quat a, Quat b, float t);

    Vec3 ToEuler() const; // degrees, each in [0, 360)
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;
    Quat operator*(const Quat& o) const;
    Vec3 Rotate(Vec3 v) const;
    Vec3 operator*(Vec3 v) const { return Rotate(v); }
    constexpr bool operator==(const Quat&) const = default;
};

float Dot(Quat a, Quat b);
float AngleBetween(Quat a, Quat b); // degrees

} // namespace ember
