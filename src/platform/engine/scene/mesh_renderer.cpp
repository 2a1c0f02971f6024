/*
 * Gives a renderer private copies of its materials on demand, swapping each copy into the material
 * list in place of the shared one.
 */
#include "platform/engine/scene/mesh_renderer.h"

#include <algorithm>

namespace platform {

std::unique_ptr<Component> MeshRenderer::Clone() const {
    auto c = std::make_unique<MeshRenderer>(*this);
    c->ownCopies_.clear();  // the clone shares its original's copies until it makes its own
    return c;
}

Material* MeshRenderer::InstanceMaterial(std::size_t i) {
    if (i >= sharedMaterials.size()) return nullptr;
    auto& m = sharedMaterials[i];
    if (!m) return nullptr;
    // Ownership is judged by pointer, so a second call returns the same copy, while one material
    // used in two slots yields two copies.
    if (std::find(ownCopies_.begin(), ownCopies_.end(), m.get()) == ownCopies_.end()) {
        m = std::make_shared<Material>(*m);
        ownCopies_.push_back(m.get());
    }
    return m.get();
}

std::vector<std::shared_ptr<Material>> MeshRenderer::Materials() {
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i) InstanceMaterial(i);
    return sharedMaterials;
}

}  // namespace platform
