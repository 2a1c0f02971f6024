// The GL states the scene renderer draws meshes in, shared by its frames
// and its warm-up so the driver meets no state it has not seen.
#pragma once

#include <GLES3/gl3.h>

#include <array>

#include "platform/math/matrix.h"

namespace platform {

// Upper 3x3 of the inverse transpose: normals stay perpendicular under scale.
inline std::array<float, 9> NormalMatrix(const Matrix4& model) {
    Matrix4 inv = model.Inverse();
    std::array<float, 9> n{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) n[static_cast<std::size_t>(col * 3 + row)] = inv.At(col, row);
    return n;
}

// The states meshes are drawn in. Every draw sets its state through these,
// warm-up draws included, so the driver meets no state it has not seen.
inline void DepthTested() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
}

inline void OpaqueState() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Blended over what is drawn, depth-tested against it, never hiding it.
inline void SeeThroughState(bool additive = false) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

}  // namespace platform
