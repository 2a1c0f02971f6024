// The studio every shiny surface reflects: a cube map made in code when the
// renderer starts (no file, no randomness), with a warm key softbox, a cool
// fill panel, a bright rim strip behind the subject, a pale ceiling and a
// dark floor. Gems, metal, coins and ground faces sample it for their
// reflections and for the light seen through a cut gem.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace platform {

// Linear colour the studio shows in direction `d` (unit length), values
// above 1 for the light panels.
Vector3 StudioRadiance(Vector3 d);

// One face of the cube map, `size` x `size` RGBA8, rows from the top as GL
// takes them for cube faces; face order +X, -X, +Y, -Y, +Z, -Z. The panels'
// brightness is squeezed into 8 bits (divided by kStudioScale).
std::vector<std::uint8_t> StudioFace(int face, int size);
inline constexpr float kStudioScale = 2.f;

}  // namespace platform
