// The studio's light panels, written as soft-edged caps on the sphere of
// directions, so that a facet turning through one flashes and then fades.
#include "platform/window/drawing/studio_environment.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// A panel: brightest inside `inner` (cosine of its half angle), fading out to `outer`.
float Panel(Vector3 d, Vector3 towards, float outer, float inner) {
    return Smooth(outer, inner, Vector3::Dot(d, towards.Normalized()));
}

}  // namespace

Vector3 StudioRadiance(Vector3 d) {
    const Vector3 zenith{0.62f, 0.74f, 0.98f}, horizon{1.f, 0.95f, 0.90f}, floor{0.16f, 0.14f, 0.20f};
    Vector3 c;
    if (d.y > 0) {
        float t = std::pow(d.y, 0.55f);
        c = horizon * (1 - t) + zenith * t;
    } else {
        float t = std::pow(std::min(-d.y * 1.6f, 1.f), 0.5f);
        c = horizon * (1 - t) + floor * t;
    }
    // The camera looks along +z: the key softbox up and left in front of the
    // subject, the fill to the right, the rim strip behind it.
    c += Vector3{1.9f, 1.8f, 1.6f} * Panel(d, {-0.55f, 0.62f, -0.56f}, 0.86f, 0.95f);
    c += Vector3{0.9f, 1.0f, 1.25f} * Panel(d, {0.78f, 0.30f, -0.55f}, 0.90f, 0.97f);
    c += Vector3{1.6f, 1.6f, 1.7f} * Panel(d, {0.05f, 0.35f, 0.94f}, 0.93f, 0.985f);
    // A ring of small lamps round the ceiling: many sharp glints on small facets.
    float around = std::atan2(d.z, d.x);
    float lamps = std::pow(std::max(0.f, std::cos(around * 9.f)), 24.f) * Smooth(0.05f, 0.0f, std::fabs(d.y - 0.55f));
    c += Vector3{1.5f, 1.45f, 1.35f} * lamps;
    // The strip lights of a jeweller's window on the floor side, for the pavilion.
    c += Vector3{0.7f, 0.72f, 0.8f} * Smooth(0.06f, 0.f, std::fabs(d.y + 0.25f)) *
         std::pow(std::max(0.f, std::cos(around * 4.f)), 8.f);
    return c;
}

std::vector<std::uint8_t> StudioFace(int face, int size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centre in [-1, 1]; GL's cube face conventions (s right, t down).
            float s = (2.f * (static_cast<float>(x) + 0.5f) / static_cast<float>(size)) - 1.f;
            float t = (2.f * (static_cast<float>(y) + 0.5f) / static_cast<float>(size)) - 1.f;
            Vector3 d;
            switch (face) {
                case 0: d = {1, -t, -s}; break;
                case 1: d = {-1, -t, s}; break;
                case 2: d = {s, 1, t}; break;
                case 3: d = {s, -1, -t}; break;
                case 4: d = {s, -t, 1}; break;
                default: d = {-s, -t, -1}; break;
            }
            Vector3 c = StudioRadiance(d.Normalized()) * (1.f / kStudioScale);
            std::uint8_t* p = px.data() + static_cast<std::size_t>((y * size + x) * 4);
            p[0] = static_cast<std::uint8_t>(std::clamp(c.x, 0.f, 1.f) * 255.f + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.y, 0.f, 1.f) * 255.f + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.z, 0.f, 1.f) * 255.f + 0.5f);
            p[3] = 255;
        }
    return px;
}

}  // namespace platform
