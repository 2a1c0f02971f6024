#include "gem_setup.h"

#include "gems/gems.h"
#include "platform/mesh_renderer.h"
#include "platform/physics.h"

namespace content {

using namespace platform;

GemSetup AddGemTemplates(SceneObject& parent, const Tunables&) {
    GemSetup setup;
    auto rock = std::make_shared<Material>("Rock", Shading::Rock, Color::Hex(0x8a7f74));
    for (const GemShapes& g : GemCatalog()) {
        auto cutFace = std::make_shared<Material>(g.name + " Cut", Shading::Gem, g.color);
        auto dirt = std::make_shared<Material>(g.name + " Gem", Shading::Gem, g.color);
        auto inner = std::make_shared<Material>(g.name + " Inner", Shading::Gem, g.color * 0.6f);

        SceneObject& stone = parent.AddChild(g.name);
        stone.AddComponent<MeshComponent>(g.stone);
        stone.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{rock, cutFace});
        stone.AddComponent<MeshCollider>();

        SceneObject& clean = stone.AddChild("Clean");
        clean.SetTag("Player");
        clean.AddComponent<MeshComponent>(g.clean);
        clean.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{dirt, cutFace});
        clean.AddComponent<MeshCollider>();

        SceneObject& in = clean.AddChild("Inside");
        in.AddComponent<MeshComponent>(g.inner);
        in.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{inner});

        setup.templates.push_back(&stone);
        float cleanMeasure = g.clean->BoundsMeasure();
        float stoneMeasure = g.stone->BoundsMeasure();
        setup.successThresholds.push_back(std::min(cleanMeasure * 1.35f, stoneMeasure * 0.9f));
        setup.failThresholds.push_back(cleanMeasure * 0.8f);
    }
    return setup;
}

}  // namespace content
