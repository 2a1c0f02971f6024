// The sell step's rub-to-clean surfaces painted in code: dust and grime
// masks, tarnish, the gold plate and the gem certificate beneath, their
// frames and the light sweep that invites a rub. Each is painted once per
// process (safe on a worker thread) and shared read-only.
#include "content/wipe_surface_paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include "content/particle_kit.h"
#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "platform/storage/built_once.h"
#include "polish/draw_lines.h"
#include "polish/draw_lines2.h"
#include "polish/plaque_wiper.h"

namespace content::wipe_paint {

using namespace platform;

namespace {

// Smooth value noise from a hash of the lattice: the same picture every run,
// and no draw from the game's seeded source.
float Lattice(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}
float Noise(float x, float y, int seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * fx;
    float b = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * fx;
    return a + (b - a) * fy;
}
// Broad and soft: dust lies in drifts a finger wide, not in texel specks.
float Fractal(float x, float y, int seed) {
    return 0.6f * Noise(x / 48, y / 48, seed) + 0.28f * Noise(x / 19, y / 19, seed + 1) + 0.12f * Noise(x / 7, y / 7, seed + 2);
}

float Smooth(float e0, float e1, float v) {
    float t = std::clamp((v - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color Scaled(Color c, float k) { return {std::min(c.r * k, 1.f), std::min(c.g * k, 1.f), std::min(c.b * k, 1.f), c.a}; }
// `top` laid over `under`, both straight alpha.
Color Over(Color under, Color top) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return Color::Clear();
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Signed distance to a rounded rectangle centred in a w x h picture, inset by `inset`.
float BoxDistance(float px, float py, float w, float h, float inset, float radius) {
    float qx = std::fabs(px - w / 2) - (w / 2 - inset - radius);
    float qy = std::fabs(py - h / 2) - (h / 2 - inset - radius);
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
}

// Rounded-rectangle coverage of a pixel, so every layer shares the surface's outline.
float Inside(int x, int y, float radius) {
    float d = BoxDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, W, H, 0, radius);
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// A texture painted pixel by pixel (pixel centres, y up).
template <class F>
std::shared_ptr<Texture> PaintEach(int w, int h, const char* name, F&& colour) {
    std::vector<Color> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(x + y * w)] = colour(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    auto t = std::make_shared<Texture>(w, h, name);
    t->SetPixels(px);
    t->Apply();
    return t;
}

// How thick the dust lies, as the eraser's mask: grey where thin, near white
// where thick, never black inside the outline (black is what a finger
// leaves). It drifts thicker towards the frame, as dust settles in corners.
// `thickness` is the dust's cover where it lies thinnest.
std::shared_ptr<Texture> PaintDustMask(int seed, float thickness) {
    return PaintEach(W, H, "DustMask", [seed, thickness](float fx, float fy) {
        const int x = static_cast<int>(fx), y = static_cast<int>(fy);
        float edge = Smooth(-34, -4, BoxDistance(fx, fy, W, H, 0, 18));
        float drift = Smooth(0.25f, 0.8f, Fractal(fx, fy, seed));
        float v = std::clamp(thickness + (1 - thickness) * (0.7f * drift + 0.5f * edge), 0.f, 1.f);
        float c = v * Inside(x, y, 18);
        return Color{c, c, c, 1};
    });
}

// The dust's own colour, so the mask only says how much of it there is:
// a soft warm grey, mottled in broad patches, with faint streaks where
// someone once brushed across.
std::shared_ptr<Texture> PaintDustColour(int seed, Color base) {
    return PaintEach(W, H, "DustColour", [seed, base](float x, float y) {
        float n = Fractal(x * 0.7f, y * 0.7f, seed + 50);
        float grain = Noise(x / 1.5f, y / 1.5f, seed + 70) - 0.5f;
        float k = 0.9f + 0.18f * n + 0.04f * grain;
        return Scaled(base, k);
    });
}

// Tarnish: a dull olive-brown film, thickest at the plate's edges.
std::shared_ptr<Texture> PaintTarnish() {
    return PaintEach(W, H, "Tarnish", [](float x, float y) {
        float n = Fractal(x * 1.2f, y * 1.2f, 41);
        float edge = Smooth(-40, -6, BoxDistance(x, y, W, H, 0, 18));
        Color c = Lerp(Color::Hex(0x8a7440), Color::Hex(0x4a4630), 0.6f * n + 0.4f * edge);
        c.a = (0.8f + 0.14f * n + 0.06f * edge) * Inside(static_cast<int>(x), static_cast<int>(y), 18);
        return c;
    });
}

// Engraving painted on a clear canvas, then laid on a base: a dark cut with
// a light lip under it reads as a line cut into metal.
void Engrave(std::vector<Color>& base, int w, const Texture& cut, Color dark, Color lip) {
    const int h = static_cast<int>(base.size()) / w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t k = static_cast<std::size_t>(x + y * w);
            if (y + 2 < h) {
                Color above = cut.GetPixel(x, y + 2);
                base[k] = Over(base[k], {lip.r, lip.g, lip.b, lip.a * above.a});
            }
            Color here = cut.GetPixel(x, y);
            base[k] = Over(base[k], {dark.r, dark.g, dark.b, dark.a * here.a});
        }
}

// What the hallmark plaque hides: a polished gold plate, lit from above with
// a sheen across it, a bevelled rim, and the assay stamp struck in its middle:
// a crown over a star in a ring, flanked by two small marks.
std::shared_ptr<Sprite> PaintGoldPlate() {
    const float w = W, h = H, cx = w / 2, cy = h / 2;
    Painter stamp(W, H);
    stamp.Ring(cx, cy, 46, 5, Color::White());
    stamp.Ring(cx, cy, 36, 2, Color::White());
    stamp.Star(cx, cy, 26, 11, Color::White());
    // The maker's marks either side: a small shield and a lozenge.
    stamp.RoundedBox(cx - 96, cy - 16, cx - 66, cy + 16, 6, Color::White());
    stamp.Triangle(cx + 66, cy, cx + 82, cy + 18, cx + 98, cy, Color::White());
    stamp.Triangle(cx + 66, cy, cx + 98, cy, cx + 82, cy - 18, Color::White());
    // A crown over the ring.
    stamp.RoundedBox(cx - 18, cy + 54, cx + 18, cy + 60, 2, Color::White());
    stamp.Triangle(cx - 18, cy + 60, cx - 10, cy + 76, cx - 4, cy + 60, Color::White());
    stamp.Triangle(cx - 6, cy + 60, cx, cy + 80, cx + 6, cy + 60, Color::White());
    stamp.Triangle(cx + 4, cy + 60, cx + 10, cy + 76, cx + 18, cy + 60, Color::White());
    // Two rules under the ring, as an engraved line of assay figures.
    stamp.Line(cx - 40, cy - 60, cx + 40, cy - 60, 3, Color::White());
    stamp.Line(cx - 24, cy - 70, cx + 24, cy - 70, 3, Color::White());
    std::shared_ptr<Sprite> cut = stamp.ToSprite("HallmarkStamp");

    std::vector<Color> px(static_cast<std::size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float d = BoxDistance(fx, fy, w, h, 0, 18);
            // Bright at the top, warmer below, a diagonal band of sheen.
            Color c = Lerp(Color::Hex(0xd89a2b), Color::Hex(0xffd968), fy / h);
            float band = std::exp(-std::pow((fx - fy * 0.9f - 0.38f * w) / 26.f, 2.f));
            c = Lerp(c, Color::Hex(0xfff4c8), 0.55f * band);
            c = Scaled(c, 0.97f + 0.05f * (Noise(fx / 2, fy / 40, 3) - 0.5f));  // fine brushing
            // A bevel 10 pixels in: lit on the upper edge, shaded on the lower.
            if (d > -10) {
                float t = Smooth(-10, 0, d);
                float lit = (fy - cy) / h + 0.5f;
                c = Lerp(c, lit > 0.5f ? Color::Hex(0xfff0b0) : Color::Hex(0x9c6512), 0.7f * t * std::fabs(lit - 0.5f) * 2);
                c = Lerp(c, Color::Hex(0x8a5a10), 0.35f * t);
            }
            c.a = Inside(x, y, 18);
            px[static_cast<std::size_t>(x + y * W)] = c;
        }
    Engrave(px, W, *cut->texture, Color::Hex(0x7a4a08, 0.9f), Color::Hex(0xfff3c4, 0.8f));
    auto t = std::make_shared<Texture>(W, H, "GoldPlate");
    t->SetPixels(px);
    t->Apply();
    return Sprite::Whole(t, "GoldPlate");
}

// Fills a polygon (points in pixels) with 4x4 supersampling.
void FillPolygon(Texture& t, const std::vector<Vector2>& poly, Color c) {
    auto inside = [&](float px, float py) {
        bool in = false;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].y > py) != (poly[j].y > py) &&
                px < (poly[j].x - poly[i].x) * (py - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                in = !in;
        return in;
    };
    float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
    for (Vector2 q : poly) lx = std::min(lx, q.x), ly = std::min(ly, q.y), hx = std::max(hx, q.x), hy = std::max(hy, q.y);
    const int x0 = std::max(0, static_cast<int>(lx)), x1 = std::min(t.Width() - 1, static_cast<int>(hx) + 1);
    const int y0 = std::max(0, static_cast<int>(ly)), y1 = std::min(t.Height() - 1, static_cast<int>(hy) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            if (!hits) continue;
            float a = c.a * static_cast<float>(hits) / 16.f;
            Color d = t.GetPixel(x, y);
            t.SetPixel(x, y, Over(d, {c.r, c.g, c.b, a}));
        }
}


// What the grime hides: a cream certificate with a velvet medallion in a gold
// laurel, a ribbon rosette at its foot; the gem itself is a sprite of its
// own on top, tinted with this level's gem.
std::shared_ptr<Sprite> PaintGemCard() {
    const float w = W, h = H;
    std::vector<Color> px(static_cast<std::size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float d = BoxDistance(fx, fy, w, h, 0, 18);
            Color c = Lerp(Color::Hex(0xf1e3c4), Color::Hex(0xfdf6e6), fy / h);
            c = Scaled(c, 0.98f + 0.04f * Fractal(fx * 2, fy * 2, 9));  // paper
            // A gold double rule round the edge.
            float rule = std::max(1 - std::fabs(d + 10) / 1.6f, 0.f) + std::max(1 - std::fabs(d + 15) / 0.9f, 0.f);
            c = Lerp(c, Color::Hex(0xc0902e), std::min(rule, 1.f));
            // The medallion: dark velvet, lit from the top, with a gold ring;
            // a neutral slate, so gems of every colour stand out on it.
            float r = std::hypot(fx - kGemX, fy - kGemY);
            if (r < 52) {
                Color velvet = Lerp(Color::Hex(0x1b1d28), Color::Hex(0x363a4e), Smooth(-52, 52, fy - kGemY));
                velvet = Lerp(velvet, Color::Hex(0x5a6078), 0.45f * std::exp(-std::pow(r / 30, 2.f)));
                c = Lerp(c, velvet, std::clamp(51.5f - r, 0.f, 1.f));
            }
            c = Lerp(c, Color::Hex(0xe0b04a), std::clamp(1.8f - std::fabs(r - 52), 0.f, 1.f));
            c.a = Inside(x, y, 18);
            px[static_cast<std::size_t>(x + y * W)] = c;
        }
    auto t = std::make_shared<Texture>(W, H, "GemCard");
    t->SetPixels(px);
    Painter laurel(W, H);
    // A laurel of leaves up each side of the medallion.
    for (int side : {-1, 1})
        for (int i = 0; i < 6; ++i) {
            float a = (-70.f + 26.f * static_cast<float>(i)) * 3.14159265f / 180.f;
            float lx = kGemX + static_cast<float>(side) * 63 * std::cos(a), ly = kGemY + 63 * std::sin(a);
            laurel.Disc(lx, ly, 6.5f, Color::Hex(0x9a7020));
            laurel.Disc(lx + static_cast<float>(side) * 1.2f, ly + 1.2f, 4.5f, Color::Hex(0xd9a93c));
        }
    // The rosette's ribbon tails and its button, bottom right.
    const float rx = w - 42, ry = 40;
    laurel.Triangle(rx - 12, ry, rx - 20, ry - 30, rx - 4, ry - 24, Color::Hex(0xb0202e));
    laurel.Triangle(rx + 12, ry, rx + 20, ry - 30, rx + 4, ry - 24, Color::Hex(0xb0202e));
    laurel.Star(rx, ry, 19, 14, Color::Hex(0xc8283a));
    laurel.Disc(rx, ry, 11, Color::Hex(0xe8c15a));
    laurel.Star(rx, ry, 7, 3, Color::Hex(0xfff1c0));
    // Two lines of lettering, left, as the certificate's signature strokes.
    laurel.Line(30, 44, 84, 44, 2.5f, Color::Hex(0x5a4a36, 0.8f));
    laurel.Line(30, 34, 68, 34, 2.5f, Color::Hex(0x5a4a36, 0.6f));
    std::shared_ptr<Sprite> marks = laurel.ToSprite("GemCardMarks");
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) t->SetPixel(x, y, Over(t->GetPixel(x, y), marks->texture->GetPixel(x, y)));
    t->Apply();
    return Sprite::Whole(t, "GemCard");
}

// The card's gem, white facets in shades of grey for the level's colour to
// tint: a brilliant seen from the side, crown above the girdle, pavilion below.
std::shared_ptr<Sprite> PaintCardGem() {
    constexpr int S = 112;
    auto t = std::make_shared<Texture>(S, S, "CardGem");
    const float cx = S / 2.f, cy = S / 2.f;
    auto at = [&](float dx, float dy) { return Vector2{cx + dx, cy + dy}; };
    FillPolygon(*t, {at(-40, 12), at(-26, 26), at(26, 26), at(40, 12)}, Color::Hex(0xf2f2f2));  // table and crown
    FillPolygon(*t, {at(-26, 26), at(-12, 12), at(12, 12), at(26, 26)}, Color::Hex(0xffffff));
    FillPolygon(*t, {at(-40, 12), at(40, 12), at(0, -40)}, Color::Hex(0xb8b8b8));                // pavilion
    FillPolygon(*t, {at(-40, 12), at(-12, 12), at(0, -40)}, Color::Hex(0x8a8a8a));
    FillPolygon(*t, {at(12, 12), at(40, 12), at(0, -40)}, Color::Hex(0xd8d8d8));
    FillPolygon(*t, {at(-12, 12), at(12, 12), at(0, -40)}, Color::Hex(0xa4a4a4));
    return Sprite::Whole(t, "CardGem");
}

// The gem's glints, untinted: white catches the light in any colour.
std::shared_ptr<Sprite> PaintCardGemGlints() {
    constexpr int S = 112;
    Painter p(S, S);
    const float cx = S / 2.f, cy = S / 2.f;
    p.Triangle(cx - 22, cy + 24, cx - 10, cy + 14, cx - 16, cy + 24, Color::Hex(0xffffff, 0.9f));
    p.Line(cx - 30, cy + 8, cx - 6, cy - 22, 2.5f, Color::Hex(0xffffff, 0.55f));
    p.Star(cx + 24, cy + 30, 9, 2, Color::White());
    p.Star(cx - 34, cy - 6, 5, 1.3f, Color::Hex(0xffffff, 0.8f));
    return p.ToSprite("CardGemGlints");
}

// Painted once per process and shared read-only: the erasers work on copies.
// The plaque's dust is a thin veil over its tarnish; the card's grime lies thick.
}  // namespace

std::shared_ptr<Texture> DustMask(int seed) {
    const float thickness = seed == kPlaqueDust ? 0.3f : 0.86f;
    return platform::BuiltOnce::Get<Texture>(platform::KeyOf("wipe-dust", seed),
                                             [seed, thickness] { return PaintDustMask(seed, thickness); });
}
std::shared_ptr<Texture> PlaqueDust() {
    return platform::BuiltOnce::Get<Texture>("wipe-plaque-dust", [] { return PaintDustColour(kPlaqueDust, Color::Hex(0xd2cbbb)); });
}
std::shared_ptr<Texture> CardGrime() {
    return platform::BuiltOnce::Get<Texture>("wipe-card-grime", [] { return PaintDustColour(kCardGrime, Color::Hex(0xa89b86)); });
}
std::shared_ptr<Texture> Tarnish() { return platform::BuiltOnce::Get<Texture>("wipe-tarnish", [] { return PaintTarnish(); }); }
std::shared_ptr<Sprite> GoldPlate() { return platform::BuiltOnce::Get<Sprite>("wipe-gold-plate", [] { return PaintGoldPlate(); }); }
std::shared_ptr<Sprite> GemCard() { return platform::BuiltOnce::Get<Sprite>("wipe-gem-card", [] { return PaintGemCard(); }); }
std::shared_ptr<Sprite> CardGem() { return platform::BuiltOnce::Get<Sprite>("wipe-card-gem", [] { return PaintCardGem(); }); }
std::shared_ptr<Sprite> CardGemGlints() {
    return platform::BuiltOnce::Get<Sprite>("wipe-card-gem-glints", [] { return PaintCardGemGlints(); });
}

// The frames stand kFrame pixels out from the surface, with a soft shadow
// below them so they sit on the backdrop rather than float.
namespace {


// A frame's wood or metal at a pixel, `d` its distance to the frame's outer
// edge (negative inside), `lit` -1 at the bottom to 1 at the top.
using FrameMaterial = Color (*)(float x, float y, float d, float lit);

Color Wood(float x, float y, float, float) {
    // Grain runs along the long sides; rings warped by noise.
    float warp = 6 * Noise(x / 40, y / 12, 5);
    float ring = 0.5f + 0.5f * std::sin((y + warp + 3 * Noise(x / 9, y / 3, 6)) * 0.9f);
    Color c = Lerp(Color::Hex(0x6b3f1f), Color::Hex(0x9a6234), 0.55f * ring + 0.3f * Noise(x / 30, y / 30, 7));
    return c;
}
Color Brass(float x, float y, float, float lit) {
    Color c = Lerp(Color::Hex(0x8a6424), Color::Hex(0xe2b95a), 0.5f + 0.35f * lit);
    float band = std::exp(-std::pow((x - y * 1.1f - 60) / 30.f, 2.f));
    return Lerp(c, Color::Hex(0xfff0b8), 0.45f * band);
}

std::shared_ptr<Sprite> PaintFrame(FrameMaterial material, Color lip) {
    const float w = FW, h = FH, m = kShadow;
    auto t = PaintEach(FW, FH, "Frame", [&](float x, float y) {
        // The shadow: the frame's outline moved down, blurred.
        float ds = BoxDistance(x, y + 5, w, h, m, 28);
        Color c{0.1f, 0.07f, 0.15f, 0.35f * (1 - Smooth(-6, m, ds))};
        const float d = BoxDistance(x, y, w, h, m, 28);
        if (d < 0.5f) {
            const float lit = std::clamp((y - h / 2) / (h / 2 - m), -1.f, 1.f);
            // Rounded moulding: light on the outer upper bevel, dark round the opening.
            float depth = std::clamp(-d / kFrame, 0.f, 1.f);
            Color f = material(x, y, d, lit);
            f = Scaled(f, 1.f + 0.35f * lit * (1 - depth) - 0.25f * Smooth(0.6f, 1.f, depth));
            f = Lerp(f, lip, Smooth(0.78f, 1.f, depth));
            // A thin bright edge on the outside.
            f = Lerp(f, Scaled(f, 1.35f), std::clamp(1 + d / 1.5f, 0.f, 1.f) * (0.5f + 0.5f * lit));
            f.a = std::clamp(0.5f - d, 0.f, 1.f);
            c = Over(c, f);
        }
        return c;
    });
    return Sprite::Whole(t, "Frame");
}
}  // namespace

std::shared_ptr<Sprite> BrassFrame() {
    return platform::BuiltOnce::Get<Sprite>("wipe-frame-brass", [] { return PaintFrame(Brass, Color::Hex(0x4a3210)); });
}
std::shared_ptr<Sprite> WoodFrame() {
    return platform::BuiltOnce::Get<Sprite>("wipe-frame-wood", [] { return PaintFrame(Wood, Color::Hex(0x2a160a)); });
}

// A sweep of light across the dirt, in a few steps (a small texture each)
// so nothing is painted while the level runs; each step is clipped to the
// surface's outline.
namespace {

std::shared_ptr<Sprite> PaintShimmer(int step) {
    constexpr int SW = W / kShimmerScale, SH = H / kShimmerScale;
    const float at = -0.3f + 1.6f * static_cast<float>(step) / (kShimmerSteps - 1);
    auto t = PaintEach(SW, SH, "Shimmer", [at](float x, float y) {
        float u = (x + (y - SH / 2.f) * 0.6f) / SW - at;
        float glow = std::exp(-u * u / 0.01f);
        float inside = std::clamp(0.5f - BoxDistance(x, y, SW, SH, 0, 18.f / kShimmerScale), 0.f, 1.f);
        return Color{1, 0.98f, 0.9f, 0.7f * glow * inside};
    });
    return Sprite::Whole(t, "Shimmer");
}
}  // namespace

std::shared_ptr<Sprite> Shimmer(int step) {
    return platform::BuiltOnce::Get<Sprite>(platform::KeyOf("wipe-shimmer", step), [step] { return PaintShimmer(step); });
}

// Invites the first rub: a sweep of light runs over the dirt every couple

}  // namespace content::wipe_paint
