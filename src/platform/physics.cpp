// Placeholder physics: ray casts and contacts are found by the real
// implementation; until then nothing is ever hit.
#include "physics.h"

#include "mesh_renderer.h"
#include "scene_object.h"

namespace platform {

std::unique_ptr<Component> MeshCollider::Clone() const {
    auto c = std::make_unique<MeshCollider>(*this);
    c->accel.reset();
    c->accelVersion = 0;
    return c;
}

void MeshCollider::OnCreate() {
    if (!mesh)
        if (auto* mc = Object().GetComponent<MeshComponent>()) mesh = mc->mesh;
}

const std::string& RaycastHit::Tag() const {
    static const std::string kNone;
    return object ? object->Tag() : kNone;
}

bool Physics::Raycast(Scene&, const Ray&, float, RaycastHit&) { return false; }
void Physics::StepContacts(Scene&) {}
void Physics::Reset() { contacts_.clear(); }

}  // namespace platform
