// Icons and pictures of the interface, painted in code into small textures:
// discs, rings, rounded boxes, stars, and the few icons the game needs.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/texture.h"
#include "platform/math/color.h"

namespace content {

// A canvas that paints with soft (anti-aliased) edges.
class Painter {
public:
    Painter(int width, int height);
    void Disc(float cx, float cy, float r, platform::Color c);
    void Ring(float cx, float cy, float r, float thickness, platform::Color c);
    void RoundedBox(float x0, float y0, float x1, float y1, float radius, platform::Color c);
    void Line(float x0, float y0, float x1, float y1, float thickness, platform::Color c);
    // Part of a ring with round ends, counter-clockwise from `fromDegrees`
    // (0 to the right, 90 up) through `sweepDegrees`.
    void Arc(float cx, float cy, float r, float thickness, float fromDegrees, float sweepDegrees, platform::Color c);
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, platform::Color c);
    void Star(float cx, float cy, float outer, float inner, platform::Color c);
    std::shared_ptr<platform::Sprite> ToSprite(const std::string& name);

private:
    struct Span {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels [x0, x1) x [y0, y1)
    };
    Span Reach(float x0, float y0, float x1, float y1, float reach) const;
    void Blend(int x, int y, platform::Color c, float coverage);
    int w_, h_;
    std::shared_ptr<platform::Texture> tex_;
};

// A backdrop: 4 pixels wide and `height` high, `bottom` in row 0 blending
// evenly up to `top` in the last row.
std::shared_ptr<platform::Texture> VerticalGradient(int height, const std::string& name, platform::Color top,
                                                    platform::Color bottom);

std::shared_ptr<platform::Sprite> VibrationIcon(bool on);
std::shared_ptr<platform::Sprite> SoundIcon(bool on);
std::shared_ptr<platform::Sprite> StarIcon(bool filled);
std::shared_ptr<platform::Sprite> CoinIcon();
std::shared_ptr<platform::Sprite> RestartIcon();
// The one close glyph, "×", of every panel and popup.
std::shared_ptr<platform::Sprite> CloseIcon();
std::shared_ptr<platform::Sprite> HandIcon();
// A round soft light, white: tint it with the image colour.
std::shared_ptr<platform::Sprite> GlowSprite();

}  // namespace content
