// Value types of the engine: two- and three-component float vectors.
// The rules the mesh cutter depends on live here: normalizing a vector not
// longer than 0.00001 gives zero, and Lerp clamps t to [0, 1].
#pragma once

#include <cmath>

namespace platform {

// Two floats passed by value; a default one is zero.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // No check for s = 0: float division then gives infinities or NaN.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }

    // Clamps t to [0, 1] first, as every interpolation in the game expects.
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
};

// Shared by points, directions and scales, so the caller must keep track of which one a value is.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    // Exact comparison per component, with no tolerance: results that differ by one rounding step
    // are unequal, and a NaN component never matches.
    constexpr bool operator==(const Vector3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Skips the square root, so compare it with a squared limit: a length of 0.001 reads as
    // 0.000001.
    constexpr float SquaredLength() const { return x * x + y * y + z * z; }

    // A vector whose length is not above 0.00001 normalizes to zero.
    Vector3 Normalized() const;

    // For unit vectors this is the cosine of the angle between them; FromToRotation relies on
    // that.
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: Cross(Right(), Up()) is Forward(), and swapping the arguments flips the sign.
    // Parallel or zero inputs give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component; unlike Matrix4::Scale it builds no matrix.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);  // t clamped to [0, 1]
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
};

// Lengths up to and including this value count as zero in Normalized.
inline constexpr float kNormalizeEpsilon = 1e-5f;

// NaN fails both comparisons and passes through unchanged.
inline float Clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }
// Expects lo <= hi; the lower bound is tested first.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// With a.x = 10 and b.x = 20, t = 0.25 gives 12.5 and t = 1.5 is cut to 1, giving 20.
inline Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

inline Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    // Without the clamp a t outside the range would extrapolate past a or b.
    t = Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Callers detect a vector with no usable direction by testing the result for zero, as AngleAxis
// and FromToRotation do.
inline Vector3 Vector3::Normalized() const {
    float len = Length();
    // Written as "greater than" so that a NaN length also ends in the zero vector.
    if (len > kNormalizeEpsilon) return *this / len;
    return {0, 0, 0};
}

}  // namespace platform
