// The mesh an object draws (MeshComponent) and how it is drawn
// (MeshRenderer: submesh i with material i). Clones share the mesh; the
// mesh cutter copies a shared mesh before changing it.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh.h"

namespace platform {

class MeshComponent final : public Component {
public:
    MeshComponent() = default;
    explicit MeshComponent(std::shared_ptr<Mesh> m) : mesh(std::move(m)) {}
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "MeshComponent"; }

    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::vector<std::shared_ptr<Material>> mats) : sharedMaterials(std::move(mats)) {}
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "MeshRenderer"; }

    // The object's own copy of material i, made on first use (so changing it
    // leaves other objects that share the material alone). Null when out of range.
    Material* InstanceMaterial(std::size_t i = 0);
    // All materials as the object's own copies.
    std::vector<std::shared_ptr<Material>> Materials();

    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castsGlow = false;  // drawn with an additive halo (lights, sparkles)

private:
    std::vector<const Material*> ownCopies_;  // materials this object copied for itself
};

// A light that the renderer uses for the objects near it.
class Light final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "Light"; }
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;
};

}  // namespace platform
