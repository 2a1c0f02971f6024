// A flat dusty surface the finger wipes clean: while the pointer is held
// over the object's 2D collider, the mask (shown through the material's
// "_SplashTex" and as the object's sprite) is erased along the finger's path,
// a band of 2 x eraserDiameter + 1 pixels from the last frame's pixel to
// this one's, so fast strokes leave no gaps. An erased pixel is opaque black.
// A stroke lasts until the pointer is released; leaving the surface while
// held and coming back joins the two points.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "platform/graphics/material.h"
#include "platform/graphics/texture.h"
#include "platform/math/color.h"
#include "polish/wipe_stroke.h"

class DrawLines final : public platform::Component {
public:
    const char* TypeName() const override { return "DrawLines"; }
    void OnStart() override;
    void OnFrame() override;

    int eraserDiameter = 25;  // used as the band's radius, in mask pixels
    wipe::Pixel lastPos{};
    bool Drawing = false;
    std::shared_ptr<platform::Material> material;
    std::shared_ptr<platform::Texture> maskTexture;

    void UpdateTexture();

    const std::shared_ptr<platform::Texture>& WorkingTexture() const { return _texture; }
    const std::vector<platform::Color>& WorkingPixels() const { return _colors; }

private:
    platform::SpriteRenderer* _spriteRend = nullptr;
    std::shared_ptr<platform::Texture> _texture;
    std::vector<platform::Color> _colors;
    platform::PointHit2D _hit;
};

// The pointer's 2D hit on `self`'s own collider this frame, if the pointer is
// over it: the pointer's ray meets the object's plane (a perspective camera
// puts a depth-0 screen point on the camera itself) and the point is tested
// among the 2D colliders. A hit on another object's collider is no hit here.
bool PointerHitOn(platform::Component& self, platform::PointHit2D& hit);
