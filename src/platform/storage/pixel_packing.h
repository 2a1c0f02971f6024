// Pictures packed small for the disk cache. Each channel of each pixel is
// predicted from its neighbours as the plane through them (left + up -
// up-left), so smooth grime and the empty space around it leave mostly
// zeros and small differences; those are written as runs of zeros, groups
// of two-bit or four-bit values, or plain bytes. Lossless: unpacking gives
// back every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/color.h"

namespace platform {

std::vector<std::uint8_t> PackPixels(const std::vector<platform::Color32>& pixels, int width, int height);
// Refuses (false, `out` unspecified) bytes that do not unpack into exactly
// width x height pixels, with nothing left over.
bool UnpackPixels(const std::uint8_t* bytes, std::size_t size, int width, int height,
                  std::vector<platform::Color32>& out);

}  // namespace platform
