// Unit quaternion rotations. Coordinates: x right, y up, z away from the
// viewer (left-handed, as the camera sees the world): AngleAxis(90, z) maps
// x onto y, which on screen is a counter-clockwise turn.
// Euler angles are degrees, applied about z first, then x, then y.
#pragma once

#include "platform/math/vector.h"

namespace platform {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion Euler(Vector3 degrees);
    // The shortest-arc rotation turning direction `from` onto `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    Quaternion operator*(Quaternion o) const;
    Vector3 operator*(Vector3 v) const;  // rotates v
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;
    Vector3 EulerAngles() const;  // degrees, each in [0, 360)
};

}  // namespace platform
