// What the two flat erasers share: the mask pixel under a 2D hit, and the
// band a stroke erases from the previous frame's pixel to this one's. Every
// pixel within `radius` of the segment is erased (a pixel when the stroke
// has only just begun); only the segment's rectangle, clamped to the
// texture, is visited, x in the outer loop.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/engine/physics/physics2d.h"
#include "platform/graphics/texture.h"

namespace wipe {

struct Pixel {
    int x = 0, y = 0;
    bool operator==(const Pixel&) const = default;
};

// The hit's place inside the collider's bounds, scaled to a w x h texture,
// truncated toward zero.
inline Pixel HitPixel(const platform::PointHit2D& hit, int w, int h) {
    platform::Vector2 size = hit.bounds.Size();
    float px = hit.point.x - hit.bounds.min.x, py = hit.point.y - hit.bounds.min.y;
    float sx = size.x > 0 ? static_cast<float>(w) / size.x : 0.f;
    float sy = size.y > 0 ? static_cast<float>(h) / size.y : 0.f;
    auto whole = [](float v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9f, 1e9f)); };
    return {whole(px * sx), whole(py * sy)};
}

// Calls erase(index) for every pixel of the band and answers the rectangle visited.
template <class Erase>
platform::PixelRect EraseBand(Pixel from, Pixel to, bool continuing, int radius, int w, int h, Erase&& erase) {
    auto clampX = [&](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, w - 1)); };
    auto clampY = [&](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, h - 1)); };
    const long long d = radius;
    const int x0 = clampX(std::min(to.x, from.x) - d), x1 = clampX(static_cast<long long>(std::max(to.x, from.x)) + d);
    const int y0 = clampY(std::min(to.y, from.y) - d), y1 = clampY(static_cast<long long>(std::max(to.y, from.y)) + d);
    const double ax = from.x, ay = from.y, bx = to.x, by = to.y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const bool point = !continuing || len2 == 0;
    const double limit = static_cast<double>(d) * static_cast<double>(d);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            double sx = bx, sy = by;
            if (!point) {
                double s = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
                sx = ax + s * dx, sy = ay + s * dy;
            }
            double ex = x - sx, ey = y - sy;
            if (ex * ex + ey * ey <= limit) erase(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
        }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace wipe
