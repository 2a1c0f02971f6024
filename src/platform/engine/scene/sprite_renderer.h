// A flat picture on a scene object: a sprite (a texture region with a pivot)
// drawn as a quad in the object's own x/y plane, facing -z, `pixelsPerUnit`
// texture pixels to a world unit. With no materials the sprite is drawn
// tinted by `color`. Each material in `materials` draws the quad once, in
// order: its colour times its "_MainTex" (the sprite's texture when it has
// none), and when it has a "_SplashTex" the strongest channel of that mask
// scales the coverage (a black mask pixel shows nothing of the layer).
// The window draws sprites after opaque meshes, far to near, blended.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/graphics/material.h"
#include "platform/graphics/texture.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace platform {

class SpriteRenderer final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "SpriteRenderer"; }

    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    std::vector<std::shared_ptr<Material>> materials;
    float pixelsPerUnit = 100.f;

    // The quad in the object's own units: lower-left corner and size.
    Vector2 LocalMin() const;
    Vector2 LocalSize() const;
};

}  // namespace platform
