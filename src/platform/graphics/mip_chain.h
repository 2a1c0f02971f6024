// The smaller levels of a mipmapped picture, made on the CPU. A software GL
// driver builds a blit program the first time it is asked to make them,
// which stalls that frame for tens of milliseconds; made here they cost well
// under a millisecond for the workbench's wood. Each texel of a level is its
// 2x2 block of the level above averaged in two rounded steps (each row's
// pair first, then the two results), as Mesa's software driver averages
// them, so a picture looks the same made either way.
#pragma once

#include <vector>

#include "platform/math/color.h"

namespace platform {

// Whether every level down to 1x1 is an exact half of the one above: each
// side a power of two. Only then are the levels made here.
bool HalvesEvenly(int width, int height);

// The next level of a width x height picture (rows in either order, the
// same order out): max(width/2, 1) x max(height/2, 1). A side that is 1
// already is kept, the other is halved.
std::vector<Color32> HalfLevel(const std::vector<Color32>& pixels, int width, int height);

}  // namespace platform
