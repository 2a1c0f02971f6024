// 4x4 float matrix, column-major (m[col*4 + row]) so it uploads to GL as is.
#pragma once

#include <array>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform {

struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translate(Vector3 t);
    static Matrix4 Rotate(Quaternion q);
    static Matrix4 Scale(Vector3 s);
    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // Left-handed perspective: camera looks along +z; clip z in [-1, 1].
    static Matrix4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);

    Matrix4 operator*(const Matrix4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4 Inverse() const;  // a singular matrix gives the identity
};

}  // namespace platform
