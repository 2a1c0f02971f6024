// Mipmap levels on the CPU; see mip_chain.h.
#include "platform/graphics/mip_chain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The sum is formed as int, so 255 + 255 does not wrap; the added 1 rounds halves up.
std::uint8_t Mean(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b + 1) >> 1); }

Color32 Mean(Color32 a, Color32 b) { return {Mean(a.r, b.r), Mean(a.g, b.g), Mean(a.b, b.b), Mean(a.a, b.a)}; }

}  // namespace

bool HalvesEvenly(int width, int height) { return PowerOfTwo(width) && PowerOfTwo(height); }

std::vector<Color32> HalfLevel(const std::vector<Color32>& pixels, int width, int height) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<Color32> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return out;
    auto at = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    };
    for (int y = 0; y < h; ++y) {
        // A side of one texel reads the same row twice, which leaves its average unchanged and
        // stays inside the list.
        const int y0 = height > 1 ? 2 * y : 0, y1 = height > 1 ? 2 * y + 1 : 0;
        for (int x = 0; x < w; ++x) {
            const int x0 = width > 1 ? 2 * x : 0, x1 = width > 1 ? 2 * x + 1 : 0;
            // The order of rounding shows in the result: rows 0, 1 and 0, 0 give 1 and 0, then 1,
            // where one rounded mean of all four would give 0.
            out[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w)] =
                Mean(Mean(at(x0, y0), at(x1, y0)), Mean(at(x0, y1), at(x1, y1)));
        }
    }
    return out;
}

}  // namespace platform
