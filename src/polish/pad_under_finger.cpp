/*
 * Moves the machine model's body, and the followers, so that the pad meets the cleaning ray at the
 * pad's depth. OnFrame first gets that world point from ErasePointOnPadPlane, and leaves
 * everything in place when there is none.
 */
#include "polish/pad_under_finger.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/camera.h"

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

bool PadUnderFinger::ErasePointOnPadPlane(Vector3& out) const {
    platform::Engine& engine = Runtime();
    platform::Camera* cam = engine.MainCamera();
    if (!cam || !machine) return false;
    Vector2 pointer = engine.GetInput().PointerPosition();
    platform::Ray ray = cam->ScreenPointToRay({pointer.x + machine->cleanOffsetX, pointer.y + machine->cleanOffsetY});
    float planeZ = Object().Position().z + padDepth;
    if (std::fabs(ray.direction.z) < 1e-6f) return false;
    // Ray origin z -10, plane z 0.1 and direction z 0.5 give t = 10.1 / 0.5 = 20.2.
    float t = (planeZ - ray.origin.z) / ray.direction.z;
    // Written as !(t > 0) so that NaN is refused too, along with planes behind the origin.
    if (!(t > 0) || !std::isfinite(t)) return false;
    out = ray.At(t);
    return true;
}

void PadUnderFinger::OnFrame() {
    Vector3 target;
    if (!ErasePointOnPadPlane(target)) return;

    if (SceneObject* model = machine->CurrentMachineGO) {
        SceneObject* body = model->FindChild(bodyName);
        SceneObject* pad = body ? body->FindChild(padName) : nullptr;
        if (pad) {
            // The pad's place inside the model, wherever the body is now.
            Vector3 padInBody = body->LocalRotation() * Vector3::Scale(pad->LocalPosition(), body->LocalScale());
            // Target (2,0,0) in model space with a pad offset of (0.5,0,0) puts the body at
            // (1.5,0,0).
            body->SetLocalPosition(model->InverseTransformPoint(target) - padInBody);
        }
    }
    for (SceneObject* f : followers)
        if (f && f->Parent() == &Object()) f->SetLocalPosition(Object().InverseTransformPoint(target));
}
