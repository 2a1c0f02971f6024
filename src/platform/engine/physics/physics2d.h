// Flat (2D) colliders and the point test: which box on the x/y plane lies
// under a world point, where, and the box's world bounds. Boxes turn and
// scale with their object; the bounds are the axis-aligned x/y rectangle
// round the turned box. The 3D physics (physics.h) does not see these.
#pragma once

#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/component.h"
#include "platform/math/vector.h"

namespace platform {

class Engine;

class BoxCollider2D final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "BoxCollider2D"; }
    Vector2 offset{};
    Vector2 size{1, 1};  // in the object's own units
};

struct Bounds2D {
    Vector2 min{}, max{};
    Vector2 Size() const { return {max.x - min.x, max.y - min.y}; }
};

struct PointHit2D {
    BoxCollider2D* collider = nullptr;
    Vector2 point{};
    Bounds2D bounds{};
    explicit operator bool() const { return collider != nullptr; }
};

Bounds2D WorldBounds(const BoxCollider2D& box);
bool ContainsPoint(const BoxCollider2D& box, Vector2 worldPoint);

// The box under a world x/y point among the active boxes of every loaded
// scene; when several overlap, the one nearest the camera (smallest world z).
PointHit2D OverlapPoint2D(Engine& engine, Vector2 point);

// Where the main camera's ray through a screen point meets the plane of a
// flat object (through its position, facing along its own z). False when the
// ray runs along the plane or the plane is behind the camera.
bool ScreenPointOnPlane(const Camera& camera, Vector2 screen, Vector2 screenSize, const SceneObject& flat, Vector3& out);

}  // namespace platform
