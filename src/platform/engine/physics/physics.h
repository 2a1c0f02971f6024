// 3D physics queries: colliders, trigger contacts and ray casts.
// Contacts are found once per physics step between every trigger collider and
// every other collider, by exact overlap of the trigger's box with the other
// collider's current shape (a mesh collider follows its mesh at once). The
// trigger's and the other object's components get OnTriggerBegin on the first
// step of an overlap, OnTriggerStay on the following ones, OnTriggerEnd on
// the first step without it (or when either collider goes away).
// There is no rigid-body simulation: nothing here moves objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/component.h"
#include "platform/graphics/mesh.h"
#include "platform/math/vector.h"

namespace platform {

class Scene;
class SceneObject;

class Collider : public Component {
public:
    // A collider that goes away while in contact ends its contacts at once:
    // the components on the other side get OnTriggerEnd with this collider
    // (during the engine's deferred destruction, so they must not add or
    // remove components there). Nothing is called while a scene tears down.
    ~Collider() override;
    bool isTrigger = false;
};

// An axis-aligned box in the object's own coordinates (turned and scaled
// with the object).
class BoxCollider final : public Collider {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "BoxCollider"; }
    Vector3 center{};
    Vector3 size{1, 1, 1};
};

// The triangles of a mesh; by default the mesh the object draws, taken when
// the collider is added. A collider added after a cut sees the new mesh.
class MeshCollider final : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const Mesh> m) : mesh(std::move(m)) {}
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "MeshCollider"; }
    void OnCreate() override;  // takes the object's drawn mesh when none is set
    std::shared_ptr<const Mesh> mesh;
    // When set, the collider always uses the mesh the object draws right
    // now, so a shape that is cut keeps its contacts true without a rebuild.
    bool followsDrawnMesh = false;

    // Cached acceleration structure, owned by the physics implementation.
    std::shared_ptr<void> accel;
    std::uint64_t accelVersion = 0;
};

struct RaycastHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Vector3 point{};
    Vector3 normal{};        // world space, unit length, facing the ray
    Vector2 textureCoord{};  // interpolated at the hit (mesh colliders)
    float distance = 0;
    int triangleIndex = -1;
    const std::string& Tag() const;
};

class Physics {
public:
    // Nearest hit of the ray within maxDistance among active colliders
    // (triggers included); false when nothing is hit.
    bool Raycast(Scene& scene, const Ray& ray, float maxDistance, RaycastHit& hit);
    // One physics step of contact detection; fires the trigger callbacks.
    void StepContacts(Scene& scene);
    // Drops contact state (used when a scene is unloaded).
    void Reset();
    // Ends every contact of a collider being destroyed (see ~Collider).
    void ColliderGone(Collider& gone);
    // Pairs in contact after the last step (tests and debugging).
    std::size_t ContactCount() const { return contacts_.size(); }

    struct ContactPair {
        Collider* trigger;
        Collider* other;
        std::weak_ptr<char> triggerAlive, otherAlive;
    };

private:
    std::vector<ContactPair> contacts_;
};

}  // namespace platform
