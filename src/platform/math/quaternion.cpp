/*
 * Builds rotations from an axis, Euler angles or a pair of directions, composes them and turns
 * them back into angles. Angles are degrees at the interface and radians inside. Products apply
 * the right-hand rotation first, an order that Euler and EulerAngles must share. Degenerate input
 * such as a zero axis falls back to the identity.
 */
#include "platform/math/quaternion.h"

#include <cmath>
#include <numbers>

namespace platform {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
constexpr float kRadToDeg = 180.f / std::numbers::pi_v<float>;

// fmod keeps the sign, so -90 becomes 270. A tiny negative value plus 360 can round to exactly
// 360, which the last test folds to 0.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    if (d >= 360.f) d -= 360.f;
    return d;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    if (n.SquaredLength() == 0) return Identity();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a.SquaredLength() == 0 || b.SquaredLength() == 0) return Identity();
    float d = Vector3::Dot(a, b);
    // Directions within about 0.08 degrees of each other count as equal.
    if (d >= 1.f - 1e-6f) return Identity();
    if (d <= -1.f + 1e-6f) {
        // Opposite directions: turn half way round any axis at right angles to `from`.
        Vector3 axis = Vector3::Cross({1, 0, 0}, a);
        // When `from` lies along x the first cross product vanishes, so y supplies the axis.
        if (axis.SquaredLength() < 1e-6f) axis = Vector3::Cross({0, 1, 0}, a);
        return AngleAxis(180.f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product carries sin(a) and 1 + d is 1 + cos(a); normalizing that pair yields the
    // half-angle form without trigonometry. From x to y it is (0, 0, 1, 1), then (0, 0, 0.7071,
    // 0.7071).
    Quaternion q{c.x, c.y, c.z, 1.f + d};
    return q.Normalized();
}

Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * conjugate(q) into two cross products, which holds only for a unit quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len <= 0) return Identity();
    return {x / len, y / len, z / len, w / len};
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    float sinX = 2.f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin returns NaN.
    sinX = sinX > 1.f ? 1.f : (sinX < -1.f ? -1.f : sinX);
    float ex, ey, ez;
    // Near x = +/-90 degrees, y and z turn about the same line and cannot be told apart, so z is
    // set to 0 and y takes the whole turn.
    if (std::fabs(sinX) > 0.99999f) {
        ex = std::asin(sinX);
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y));
        ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z));
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

}  // namespace platform
