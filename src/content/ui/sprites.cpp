#include "content/ui/sprites.h"

#include "platform/storage/built_once.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {

using platform::Color;

Painter::Painter(int width, int height)
    : w_(width), h_(height), tex_(std::make_shared<platform::Texture>(width, height, "icon")) {}

void Painter::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    coverage = std::min(coverage, 1.f) * c.a;
    platform::Color32& px = tex_->MutableRaw()[static_cast<std::size_t>(x + y * w_)];
    Color d = platform::ToColor(px);
    float a = coverage + d.a * (1 - coverage);
    if (a <= 0) return;
    auto mix = [&](float s, float dd) { return (s * coverage + dd * d.a * (1 - coverage)) / a; };
    px = platform::ToColor32({mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a});
}

// Coverage of a pixel by a shape given its signed distance (negative inside).
static float Cover(float dist) { return std::clamp(0.5f - dist, 0.f, 1.f); }

// Shapes are soft by half a pixel, so only pixels whose centre lies within
// `reach` of the shape's box can be touched; everything else is skipped.
Painter::Span Painter::Reach(float x0, float y0, float x1, float y1, float reach) const {
    Span s;
    s.x0 = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - reach - 0.5f)));
    s.y0 = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - reach - 0.5f)));
    s.x1 = std::min(w_, static_cast<int>(std::ceil(std::max(x0, x1) + reach + 0.5f)));
    s.y1 = std::min(h_, static_cast<int>(std::ceil(std::max(y0, y1) + reach + 0.5f)));
    return s;
}

// A plain square root: the shapes are small, so the overflow care of hypot
// buys nothing and costs a call per pixel.
static float Length(float x, float y) { return std::sqrt(x * x + y * y); }

void Painter::Disc(float cx, float cy, float r, Color c) {
    Span s = Reach(cx, cy, cx, cy, r + 0.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) Blend(x, y, c, Cover(Length(x + 0.5f - cx, y + 0.5f - cy) - r));
}

void Painter::Ring(float cx, float cy, float r, float t, Color c) {
    Span s = Reach(cx, cy, cx, cy, r + t * 0.5f + 0.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            Blend(x, y, c, Cover(std::fabs(Length(x + 0.5f - cx, y + 0.5f - cy) - r) - t * 0.5f));
}

void Painter::RoundedBox(float x0, float y0, float x1, float y1, float radius, Color c) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    Span s = Reach(x0, y0, x1, y1, 0.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float qx = std::fabs(x + 0.5f - cx) - hx, qy = std::fabs(y + 0.5f - cy) - hy;
            float outside = Length(std::max(qx, 0.f), std::max(qy, 0.f));
            float inside = std::min(std::max(qx, qy), 0.f);
            Blend(x, y, c, Cover(outside + inside - radius));
        }
}

void Painter::Line(float x0, float y0, float x1, float y1, float t, Color c) {
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    Span s = Reach(x0, y0, x1, y1, t * 0.5f + 0.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            float k = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
            Blend(x, y, c, Cover(Length(px - k * dx, py - k * dy) - t * 0.5f));
        }
}

void Painter::Arc(float cx, float cy, float r, float t, float from, float sweep, Color c) {
    constexpr float kRadians = 3.14159265f / 180.f;
    const float a0 = from * kRadians, a1 = (from + sweep) * kRadians;
    const float ex0 = cx + r * std::cos(a0), ey0 = cy + r * std::sin(a0);
    const float ex1 = cx + r * std::cos(a1), ey1 = cy + r * std::sin(a1);
    Span s = Reach(cx, cy, cx, cy, r + t * 0.5f + 0.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float along = std::atan2(py - cy, px - cx) - a0;
            along -= std::floor(along / (2 * 3.14159265f)) * (2 * 3.14159265f);
            float d = along <= sweep * kRadians ? std::fabs(Length(px - cx, py - cy) - r)
                                                 : std::min(Length(px - ex0, py - ey0), Length(px - ex1, py - ey1));
            Blend(x, y, c, Cover(d - t * 0.5f));
        }
}

void Painter::Triangle(float ax, float ay, float bx, float by, float cx, float cy, Color c) {
    // 4x4 samples a pixel against the three edges, whichever way it winds.
    auto edge = [](float x0, float y0, float x1, float y1, float x, float y) {
        return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    };
    const float sign = edge(ax, ay, bx, by, cx, cy) < 0 ? -1.f : 1.f;
    Span s = Reach(std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}), 0.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    if (sign * edge(ax, ay, bx, by, px, py) >= 0 && sign * edge(bx, by, cx, cy, px, py) >= 0 &&
                        sign * edge(cx, cy, ax, ay, px, py) >= 0)
                        ++inside;
                }
            Blend(x, y, c, inside / 16.f);
        }
}

void Painter::Star(float cx, float cy, float outer, float inner, Color c) {
    // Even-odd point-in-polygon with 4x4 samples per pixel. Each row of
    // samples crosses the outline a few times; those crossings are found once
    // per row, so a sample only compares against them.
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        float a = 3.14159265f / 2 + i * 3.14159265f / 5;
        float r = (i % 2 == 0) ? outer : inner;
        vx[i] = cx + r * std::cos(a);
        vy[i] = cy + r * std::sin(a);
    }
    float minX = *std::min_element(vx, vx + 10), maxX = *std::max_element(vx, vx + 10);
    float minY = *std::min_element(vy, vy + 10), maxY = *std::max_element(vy, vy + 10);
    Span s = Reach(minX, minY, maxX, maxY, 0.5f);
    if (s.x0 >= s.x1) return;
    std::vector<int> hits(static_cast<std::size_t>(s.x1 - s.x0));
    for (int y = s.y0; y < s.y1; ++y) {
        std::fill(hits.begin(), hits.end(), 0);
        for (int sy = 0; sy < 4; ++sy) {
            float py = y + (sy + 0.5f) / 4;
            float cross[10];
            int n = 0;
            for (int i = 0, j = 9; i < 10; j = i++)
                if ((vy[i] > py) != (vy[j] > py)) cross[n++] = (vx[j] - vx[i]) * (py - vy[i]) / (vy[j] - vy[i]) + vx[i];
            if (n == 0) continue;
            for (int x = s.x0; x < s.x1; ++x)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4;
                    bool in = false;
                    for (int k = 0; k < n; ++k) in ^= px < cross[k];
                    hits[static_cast<std::size_t>(x - s.x0)] += in;
                }
        }
        for (int x = s.x0; x < s.x1; ++x) Blend(x, y, c, hits[static_cast<std::size_t>(x - s.x0)] / 16.f);
    }
}

std::shared_ptr<platform::Sprite> Painter::ToSprite(const std::string& name) {
    tex_->Apply();
    return platform::Sprite::Whole(tex_, name);
}

std::shared_ptr<platform::Texture> VerticalGradient(int height, const std::string& name, Color top, Color bottom) {
    auto t = std::make_shared<platform::Texture>(4, height, name);
    for (int y = 0; y < height; ++y) {
        float f = static_cast<float>(y) / static_cast<float>(height - 1);
        Color c{bottom.r + (top.r - bottom.r) * f, bottom.g + (top.g - bottom.g) * f, bottom.b + (top.b - bottom.b) * f, 1};
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, c);
    }
    t->Apply();
    return t;
}

// Icons are painted once per process and shared by every level.
std::shared_ptr<platform::Sprite> VibrationIcon(bool on) {
    return platform::BuiltOnce::Get<platform::Sprite>(platform::KeyOf("vibration", on), [&] {
        Painter p(96, 96);
        Color ink = on ? Color::Hex(0xffffff) : Color::Hex(0xc9cbd6);
        p.RoundedBox(34, 18, 62, 78, 6, ink);
        p.RoundedBox(38, 26, 58, 70, 3, Color::Hex(on ? 0x39b0ff : 0x6b6f80));
        if (on) {
            for (float dx : {-1.f, 1.f}) {
                p.Line(48 + dx * 22, 36, 48 + dx * 26, 48, 4, ink);
                p.Line(48 + dx * 26, 48, 48 + dx * 22, 60, 4, ink);
            }
        } else {
            p.Line(22, 22, 74, 74, 6, Color::Hex(0xff5a6a));
        }
        return p.ToSprite(on ? "vibro_on" : "vibro_off");
    });
}

std::shared_ptr<platform::Sprite> SoundIcon(bool on) {
    return platform::BuiltOnce::Get<platform::Sprite>(platform::KeyOf("sound", on), [&] {
        Painter p(96, 96);
        Color ink = on ? Color::Hex(0xffffff) : Color::Hex(0xc9cbd6);
        // The speaker: a box and a cone opening to the right.
        p.RoundedBox(18, 38, 34, 58, 3, ink);
        for (int i = 0; i <= 10; ++i) {
            float x = 33 + 1.6f * static_cast<float>(i), h = 10 + 1.4f * static_cast<float>(i);
            p.Line(x, 48 - h, x, 48 + h, 2.5f, ink);
        }
        if (on) {
            // Two waves, each an arc of short strokes.
            for (float r : {14.f, 26.f}) {
                float prevX = 0, prevY = 0;
                for (int k = -3; k <= 3; ++k) {
                    float a = 0.22f * static_cast<float>(k) * 3.14159f / 1.3f;
                    float x = 52 + r * std::cos(a), y = 48 + r * std::sin(a);
                    if (k > -3) p.Line(prevX, prevY, x, y, 4, ink);
                    prevX = x;
                    prevY = y;
                }
            }
        } else {
            p.Line(22, 22, 74, 74, 6, Color::Hex(0xff5a6a));
        }
        return p.ToSprite(on ? "sound_on" : "sound_off");
    });
}

std::shared_ptr<platform::Sprite> StarIcon(bool filled) {
    return platform::BuiltOnce::Get<platform::Sprite>(platform::KeyOf("star", filled), [&] {
        Painter p(96, 96);
        p.Star(48, 46, 42, 18, filled ? Color::Hex(0xffc83d) : Color::Hex(0x5c6078));
        if (filled) p.Star(48, 46, 30, 13, Color::Hex(0xffe27a));
        return p.ToSprite(filled ? "star_full" : "star_empty");
    });
}

std::shared_ptr<platform::Sprite> CoinIcon() {
    return platform::BuiltOnce::Get<platform::Sprite>(std::string("coin"), [&] {
        Painter p(64, 64);
        p.Disc(32, 32, 28, Color::Hex(0xe0a11b));
        p.Disc(32, 32, 22, Color::Hex(0xffcf3f));
        p.Ring(32, 32, 16, 3, Color::Hex(0xe0a11b));
        return p.ToSprite("coin");
    });
}

std::shared_ptr<platform::Sprite> RestartIcon() {
    return platform::BuiltOnce::Get<platform::Sprite>(std::string("restart"), [&] {
        Painter p(96, 96);
        Color ink = Color::White();
        // Round the circle from the top left, leaving a gap at the top right
        // that the arrowhead points into.
        constexpr float kFrom = 118.f, kSweep = 292.f, kR = 25.f;
        p.Arc(48, 48, kR, 9, kFrom, kSweep, ink);
        const float end = (kFrom + kSweep) * 3.14159265f / 180.f;
        const float ox = std::cos(end), oy = std::sin(end);  // outwards at the arc's end
        const float tx = -oy, ty = ox;                       // onwards along it
        const float ex = 48 + kR * ox, ey = 48 + kR * oy;
        p.Triangle(ex + ox * 13 - tx * 3, ey + oy * 13 - ty * 3, ex - ox * 13 - tx * 3, ey - oy * 13 - ty * 3,
                   ex + tx * 15, ey + ty * 15, ink);
        return p.ToSprite("restart");
    });
}

std::shared_ptr<platform::Sprite> CloseIcon() {
    return platform::BuiltOnce::Get<platform::Sprite>(std::string("close"), [&] {
        Painter p(96, 96);
        p.Line(30, 30, 66, 66, 12, Color::White());
        p.Line(30, 66, 66, 30, 12, Color::White());
        return p.ToSprite("close");
    });
}

std::shared_ptr<platform::Sprite> HandIcon() {
    return platform::BuiltOnce::Get<platform::Sprite>(std::string("hand"), [&] {
        // Drawn on a 128 grid and painted at 1.5x, so the thumb-sized hand
        // stays crisp on a 1080-wide screen.
        constexpr float k = 1.5f;
        Painter p(192, 192);
        const Color ink = Color::Hex(0x6b3f2a), skin = Color::Hex(0xffd6b0), shade = Color::Hex(0xefae86);
        // The tap: a ring round the fingertip, under the finger.
        p.Disc(61 * k, 104 * k, 23 * k, Color(1, 1, 1, 0.28f));
        p.Ring(61 * k, 104 * k, 20 * k, 4 * k, Color(1, 1, 1, 0.95f));
        // One silhouette twice: a dark rim first, then the skin inset in it,
        // so the hand reads on the light sky and on the dark grinder alike.
        auto hand = [&](float grow, Color c) {
            p.RoundedBox((50 - grow) * k, (50 - grow) * k, (72 + grow) * k, (112 + grow) * k, (11 + grow) * k, c);
            p.RoundedBox((34 - grow) * k, (8 - grow) * k, (92 + grow) * k, (68 + grow) * k, (20 + grow) * k, c);
            p.Disc(80 * k, 64 * k, (11 + grow) * k, c);
            p.Disc(92 * k, 54 * k, (10 + grow) * k, c);
            p.Line(40 * k, 36 * k, 24 * k, 60 * k, (18 + 2 * grow) * k, c);
        };
        hand(3.5f, ink);
        hand(0, skin);
        // Light from the upper left: the palm's lower edge and the folded
        // fingers' creases in shade, a pale nail on the pointing finger.
        p.RoundedBox(36 * k, 10 * k, 90 * k, 26 * k, 12 * k, Color(shade.r, shade.g, shade.b, 0.75f));
        p.Line(71 * k, 54 * k, 71 * k, 66 * k, 2.5f * k, shade);
        p.Line(84 * k, 46 * k, 84 * k, 58 * k, 2.5f * k, shade);
        p.RoundedBox(55 * k, 94 * k, 67 * k, 108 * k, 5 * k, Color::Hex(0xfff3ea));
        p.Line(52 * k, 60 * k, 52 * k, 96 * k, 3 * k, Color(1, 1, 1, 0.35f));
        return p.ToSprite("hand");
    });
}

std::shared_ptr<platform::Sprite> GlowSprite() {
    return platform::BuiltOnce::Get<platform::Sprite>(std::string("glow"), [&] {
        // Many faint discs, one inside the other: a light that fades out
        // evenly to nothing at the edge, tinted by the image's colour.
        Painter p(128, 128);
        for (int r = 63; r > 0; r -= 2) p.Disc(64, 64, static_cast<float>(r), Color(1, 1, 1, 0.045f));
        return p.ToSprite("glow");
    });
}

}  // namespace content
