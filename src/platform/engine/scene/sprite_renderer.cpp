/*
 * Sizes a sprite's quad in object units and places its corner by the pivot.
 */
#include "platform/engine/scene/sprite_renderer.h"

namespace platform {

Vector2 SpriteRenderer::LocalSize() const {
    if (!sprite || pixelsPerUnit <= 0) return {};
    return {static_cast<float>(sprite->rect.width) / pixelsPerUnit, static_cast<float>(sprite->rect.height) / pixelsPerUnit};
}

Vector2 SpriteRenderer::LocalMin() const {
    Vector2 s = LocalSize();
    Vector2 pivot = sprite ? sprite->pivot : Vector2{0.5f, 0.5f};
    // A 2 by 1 quad with a centred pivot starts at (-1, -0.5).
    return {-s.x * pivot.x, -s.y * pivot.y};
}

}  // namespace platform
