/*
 * Finds the 2D box under a point, and where a screen point meets a flat object's plane. The point
 * query gathers boxes from the engine's scenes, tests each in its object's own plane and keeps the
 * one with the smallest z. Nothing is cached, so each call uses the current transforms.
 */
#include "platform/engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene_object.h"

namespace platform {

namespace {

void Corners(const BoxCollider2D& box, Vector3 out[4]) {
    const SceneObject& o = box.Object();
    Vector2 h{box.size.x * 0.5f, box.size.y * 0.5f};
    int i = 0;
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) out[i++] = o.TransformPoint({box.offset.x + sx * h.x, box.offset.y + sy * h.y, 0});
}

void Collect(SceneObject& o, std::vector<BoxCollider2D*>& out) {
    // Returning here skips the children too, so an inactive parent hides its whole subtree.
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    for (auto* b : o.GetComponents<BoxCollider2D>())
        if (b->Enabled()) out.push_back(b);
    for (auto& c : o.Children()) Collect(*c, out);
}

}  // namespace

// Encloses the turned box: a 2 by 2 box rotated 45 degrees about z gives bounds about 2.83 wide,
// which also cover points outside the box.
Bounds2D WorldBounds(const BoxCollider2D& box) {
    Vector3 c[4];
    Corners(box, c);
    Bounds2D b{{c[0].x, c[0].y}, {c[0].x, c[0].y}};
    for (const Vector3& p : c) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

bool ContainsPoint(const BoxCollider2D& box, Vector2 p) {
    const SceneObject& o = box.Object();
    // Into the box's own plane: the point is taken at the object's depth.
    Vector3 local = o.InverseTransformPoint({p.x, p.y, o.Position().z});
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    return std::fabs(local.x - box.offset.x) <= box.size.x * 0.5f && std::fabs(local.y - box.offset.y) <= box.size.y * 0.5f;
}

PointHit2D OverlapPoint2D(Engine& engine, Vector2 point) {
    std::vector<BoxCollider2D*> boxes;
    for (Scene* s : engine.Scenes())
        for (auto& r : s->Roots()) Collect(*r, boxes);
    PointHit2D best;
    float bestZ = 0;
    for (BoxCollider2D* b : boxes) {
        if (!ContainsPoint(*b, point)) continue;
        float z = b->Object().Position().z;
        // On equal z the box collected first stays, so the application scene wins ties.
        if (!best || z < bestZ) {
            best = {b, point, WorldBounds(*b)};
            bestZ = z;
        }
    }
    return best;
}

bool ScreenPointOnPlane(const Camera& camera, Vector2 screen, Vector2 screenSize, const SceneObject& flat, Vector3& out) {
    Ray ray = camera.ScreenPointToRay(screen, screenSize);
    Vector3 normal = flat.TransformDirection({0, 0, 1});
    float along = Vector3::Dot(ray.direction, normal);
    if (std::fabs(along) < 1e-6f) return false;
    float t = Vector3::Dot(flat.Position() - ray.origin, normal) / along;
    // Written as a negation so NaN fails too; a negative t means the plane lies behind the ray's
    // origin.
    if (!(t >= 0) || !std::isfinite(t)) return false;
    out = ray.At(t);
    return true;
}

}  // namespace platform
