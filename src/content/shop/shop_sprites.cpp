/*
 * Paints the shop's pictures, with Painter shapes or pixel by pixel, and hands them out through
 * getters. Each getter asks platform::BuiltOnce for its picture under a key of its own and passes
 * the paint function that makes it. Frames are computed from a signed distance because their
 * middles must stay clear. A silhouette is derived from another picture, by how far its pixels lie
 * from that picture's backdrop colours. PaintShopPictures calls the getters that need no input, so
 * their work can be done ahead.
 */
#include "content/shop/shop_sprites.h"

#include <algorithm>
#include <cmath>

#include "content/ui/sprites.h"
#include "platform/storage/built_once.h"

namespace content {

using platform::Color;

namespace {

// Signed distance to a rounded box centred in a w x h picture (negative inside).
float RoundedBoxDistance(float x, float y, float w, float h, float inset, float radius) {
    // The half size shrinks by inset and radius, so corners are measured from the centres of their
    // arcs. For a 168 x 140 picture with inset 4 and radius 24, hx is 56; at x = 0.5, halfway up,
    // qx is 27.5 and the distance 3.5, since the outline runs at x = 4.
    float hx = w * 0.5f - inset - radius, hy = h * 0.5f - inset - radius;
    float qx = std::fabs(x - w * 0.5f) - hx, qy = std::fabs(y - h * 0.5f) - hy;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
}

// A rounded frame with a see-through middle and a soft glow outside it:
// what Painter cannot do, since it only ever adds paint.
std::shared_ptr<platform::Sprite> Frame(int w, int h, float inset, float radius, float thickness, Color line,
                                        Color glow, float glowWidth, const char* name) {
    auto tex = std::make_shared<platform::Texture>(w, h, name);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = RoundedBoxDistance(x + 0.5f, y + 0.5f, static_cast<float>(w), static_cast<float>(h), inset, radius);
            // The line is centred on the outline and softened over one pixel: with thickness 6 it
            // is solid up to 2.5 from the outline and gone at 3.5.
            float edge = std::fabs(d) - thickness * 0.5f;
            float lineCover = std::clamp(0.5f - edge, 0.f, 1.f);
            // Glow counts only outside the outline, which keeps the middle clear; the width test
            // also keeps a zero width out of the division.
            float glowCover = glowWidth > 0 && d > 0 ? std::clamp(1.f - d / glowWidth, 0.f, 1.f) : 0.f;
            glowCover *= glowCover * glow.a;
            float a = lineCover * line.a + glowCover * (1 - lineCover * line.a);
            // Clear pixels leave here, because the line's share below is divided by a.
            if (a <= 0) {
                tex->SetPixel(x, y, Color::Clear());
                continue;
            }
            // The line lies over the glow, and the alpha is not multiplied into the colour: k is
            // the line's part of the final coverage, so a half-covered edge blends towards the
            // glow's colour and does not darken.
            float k = lineCover * line.a / a;
            tex->SetPixel(x, y, {line.r * k + glow.r * (1 - k), line.g * k + glow.g * (1 - k),
                                 line.b * k + glow.b * (1 - k), a});
        }
    tex->Apply();
    return platform::Sprite::Whole(tex, name);
}

void Lock(Painter& p, float cx, float cy, float u, Color c) {
    // y grows upward. The ring's centre sits 2 units above the body's top edge, so the body, in
    // the same colour, swallows its lower part and leaves the shackle. A keyhole is left to the
    // caller, to be painted afterwards in a colour of its own.
    p.Ring(cx, cy + 10 * u, 13 * u, 6 * u, c);
    p.RoundedBox(cx - 21 * u, cy - 22 * u, cx + 21 * u, cy + 8 * u, 6 * u, c);
}

std::shared_ptr<platform::Sprite> PaintHighlightSymbolSprite() {
    Painter p(128, 128);
    p.Disc(64, 64, 46, Color::Hex(0xfff3b0, 0.85f));
    Lock(p, 64, 66, 1.f, Color::White());
    p.Disc(64, 52, 5, Color::Hex(0xffc83d));
    p.Star(104, 104, 14, 5, Color::White());
    p.Star(26, 28, 9, 3, Color::Hex(0xffffff, 0.9f));
    return p.ToSprite("shop_highlight_symbol");
}

std::shared_ptr<platform::Sprite> PaintCurrentFrameSprite() {
    // For a 152 x 124 cell with 8 pixels to spare all round: the line just
    // outside the cell, its glow beyond.
    return Frame(168, 140, 4, 24, 6, Color::Hex(0x35c46a), Color::Hex(0x8dffb4, 0.7f), 4, "shop_current_frame");
}

std::shared_ptr<platform::Sprite> PaintCheckBadgeSprite() {
    Painter p(64, 64);
    p.Disc(32, 32, 30, Color::White());
    p.Disc(32, 32, 25, Color::Hex(0x35c46a));
    // The two strokes share the point (28, 24), the lowest of the tick, so they join without a
    // gap.
    p.Line(19, 33, 28, 24, 7, Color::White());
    p.Line(28, 24, 45, 42, 7, Color::White());
    return p.ToSprite("shop_check_badge");
}

std::shared_ptr<platform::Sprite> PaintSilhouetteDiscSprite() {
    Painter p(128, 128);
    p.Disc(64, 64, 62, Color::Hex(0xb9bff5, 0.35f));
    p.Disc(64, 64, 52, Color::Hex(0xc9cdfa, 0.45f));
    return p.ToSprite("shop_silhouette_disc");
}

std::shared_ptr<platform::Texture> PaintSoftDisc() {
    constexpr int kSide = 64;
    auto t = std::make_shared<platform::Texture>(kSide, kSide, "shop_soft_disc");
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
            // Distance is measured from the middle in half sides, so alpha reaches zero at the
            // inscribed circle and the corners stay clear.
            const float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            // Smoothstep is flat at both ends, which hides the rim and the peak: a = 0.5 stays
            // 0.5, while a = 0.25 drops to about 0.16.
            t->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
    t->Apply();
    return t;
}

std::shared_ptr<platform::Sprite> PaintStageFrameSprite() {
    // The glow is as wide as the inset, 8, so it fades out right at the picture's border and is
    // not cut off.
    return Frame(256, 192, 8, 30, 5, Color::Hex(0xffffff, 0.85f), Color::Hex(0xffffff, 0.35f), 8, "shop_stage_frame");
}

std::shared_ptr<platform::Sprite> PaintBadgeSprite() {
    Painter p(64, 64);
    p.Disc(32, 32, 30, Color::White());
    p.Disc(32, 32, 26, Color::Hex(0xff3b6b));
    p.RoundedBox(28, 26, 36, 52, 4, Color::White());
    p.Disc(32, 16, 5, Color::White());
    return p.ToSprite("shop_badge");
}

std::shared_ptr<platform::Sprite> PaintSmallLockSprite() {
    Painter p(48, 48);
    p.Disc(24, 24, 23, Color::Hex(0x1c1f3b, 0.9f));
    Lock(p, 24, 22, 0.55f, Color::Hex(0xc9cdf5));
    p.Disc(24, 15, 2.5f, Color::Hex(0x1c1f3b));
    return p.ToSprite("shop_small_lock");
}

float Distance2(Color a, Color b) {
    // Alpha is left out: only the colours are compared.
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Squared distance from c to the blends between a and b (the disc's soft edge).
float DistanceToBlend2(Color c, Color a, Color b) {
    float ux = b.r - a.r, uy = b.g - a.g, uz = b.b - a.b;
    float len2 = ux * ux + uy * uy + uz * uz;
    // Projects c onto the segment from a to b and clamps to its ends. Equal colours make a segment
    // of no length; t = 0 then measures the plain distance to a.
    float t = len2 > 0 ? std::clamp(((c.r - a.r) * ux + (c.g - a.g) * uy + (c.b - a.b) * uz) / len2, 0.f, 1.f) : 0.f;
    Color onLine{a.r + ux * t, a.g + uy * t, a.b + uz * t, 1};
    return Distance2(c, onLine);
}

std::shared_ptr<platform::Sprite> PaintSilhouette(const platform::Sprite& picture, Color tint) {
    const platform::Texture& src = *picture.texture;
    const platform::PixelRect r = picture.rect;
    // Takes coordinates within the sprite and shifts them by its rect, since the sprite may be
    // just a part of its texture.
    auto at = [&](int x, int y) { return src.GetPixel(r.x + x, r.y + y); };
    // The outer colour at the middle of the left edge, the disc's just
    // inside its top: a machine is painted over neither place.
    const Color outer = at(2, r.height / 2);
    const Color disc = at(r.width / 2, r.height - r.height / 8);
    auto tex = std::make_shared<platform::Texture>(r.width, r.height, "shop_silhouette");
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            Color c = at(x, y);
            // Soft: a pixel a little off the backdrop is a little covered.
            float d = std::sqrt(DistanceToBlend2(c, outer, disc));
            // Up to 0.04 off the backdrop counts as backdrop, from 0.12 on as machine; 0.08 gives
            // half cover. The source alpha scales the result, so transparent pixels stay out
            // whatever their colour.
            float cover = std::clamp((d - 0.04f) / 0.08f, 0.f, 1.f) * c.a;
            tex->SetPixel(x, y, cover > 0 ? Color{tint.r, tint.g, tint.b, tint.a * cover} : Color::Clear());
        }
    tex->Apply();
    return platform::Sprite::Whole(tex, picture.name + " silhouette");
}

}  // namespace

std::shared_ptr<platform::Sprite> SmallLockSprite() {
    return platform::BuiltOnce::Get<platform::Sprite>("shop-small-lock", PaintSmallLockSprite);
}

std::shared_ptr<platform::Sprite> SilhouetteOf(const std::shared_ptr<platform::Sprite>& picture, Color tint) {
    if (!picture || !picture->texture || picture->rect.width <= 0 || picture->rect.height <= 0) return nullptr;
    // The tint is part of the key, so one picture can have silhouettes in several tints. Pictures
    // are told apart by name alone: two different ones must not share a name.
    return platform::BuiltOnce::Get<platform::Sprite>(
        platform::KeyOf("shop-silhouette", picture->name, tint.r, tint.g, tint.b, tint.a),
        [&] { return PaintSilhouette(*picture, tint); });
}

// Painted once per process: a level change reuses them.
std::shared_ptr<platform::Sprite> HighlightSymbolSprite() {
    return platform::BuiltOnce::Get<platform::Sprite>("shop-highlight-symbol", PaintHighlightSymbolSprite);
}
std::shared_ptr<platform::Sprite> CurrentFrameSprite() {
    return platform::BuiltOnce::Get<platform::Sprite>("shop-current-frame", PaintCurrentFrameSprite);
}
std::shared_ptr<platform::Sprite> CheckBadgeSprite() { return platform::BuiltOnce::Get<platform::Sprite>("shop-check-badge", PaintCheckBadgeSprite); }
std::shared_ptr<platform::Sprite> SilhouetteDiscSprite() {
    return platform::BuiltOnce::Get<platform::Sprite>("shop-silhouette-disc", PaintSilhouetteDiscSprite);
}
std::shared_ptr<platform::Texture> SoftDiscTexture() { return platform::BuiltOnce::Get<platform::Texture>("shop-soft-disc", PaintSoftDisc); }
std::shared_ptr<platform::Sprite> StageFrameSprite() { return platform::BuiltOnce::Get<platform::Sprite>("shop-stage-frame", PaintStageFrameSprite); }
// The returned pictures are dropped; the calls matter for what BuiltOnce builds. Silhouettes
// cannot be made here, as they need a picture and a tint.
void PaintShopPictures() {
    HighlightSymbolSprite();
    CurrentFrameSprite();
    CheckBadgeSprite();
    SilhouetteDiscSprite();
    SoftDiscTexture();
    StageFrameSprite();
    BadgeSprite();
    SmallLockSprite();
}

std::shared_ptr<platform::Sprite> BadgeSprite() { return platform::BuiltOnce::Get<platform::Sprite>("shop-badge", PaintBadgeSprite); }

}  // namespace content
