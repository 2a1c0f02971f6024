// Materials are made per template from the gem's colour: a rock surface and
// a paler, glossier ground face for the stone; the dirt-showing gem material and a
// gem cut face for the target shape; a deeper gem tone for the inner part.
// The target shape's collider follows its drawn mesh, so that after each cut
// the grinder's contacts see the shape as it now is.
#include "content/gems/gem_template.h"

#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"

namespace content {
namespace {

platform::Color Mix(platform::Color a, platform::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f};
}

void Fill(platform::SceneObject& root, const GemShapes& gem, std::shared_ptr<platform::Texture> dirtMask) {
    using platform::Material;
    using platform::Shading;
    const platform::Color rock = gem.rockTint;

    root.AddComponent<platform::MeshComponent>(gem.stone);
    // A face the grinder has just cut is the same stone ground smooth:
    // paler, finer and with a sheen, a hint of the gem's colour in it, so the
    // shape being cut reads at a glance.
    auto cut = std::make_shared<Material>(gem.name + " Rock Cut", Shading::Rock,
                                          Mix(Mix(rock, platform::Color::White(), 0.42f), gem.color, 0.22f));
    cut->SetFloat("_Glossiness", 0.65f);
    root.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<Material>>{
        std::make_shared<Material>(gem.name + " Rock", Shading::Rock, rock), cut});
    root.AddComponent<platform::MeshCollider>();

    platform::SceneObject& clean = root.AddChild("Clean");
    clean.SetTag("Player");
    clean.AddComponent<platform::MeshComponent>(gem.clean);
    auto dirt = std::make_shared<Material>(gem.name + " Gem", Shading::Gem, gem.color);
    if (dirtMask) dirt->SetTexture("_SplashTex", std::move(dirtMask));
    clean.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<Material>>{
        dirt, std::make_shared<Material>(gem.name + " Gem Cut", Shading::Gem, Mix(gem.color, platform::Color::White(), 0.25f))});
    clean.AddComponent<platform::MeshCollider>().followsDrawnMesh = true;

    platform::SceneObject& inner = clean.AddChild("Inner");
    inner.AddComponent<platform::MeshComponent>(gem.inner);
    inner.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<Material>>{
        std::make_shared<Material>(gem.name + " Inner", Shading::Gem, Mix(gem.color, platform::Color::Black(), 0.3f))});

}

}  // namespace

platform::SceneObject& BuildGemTemplate(platform::Scene& scene, const GemShapes& gem,
                                        std::shared_ptr<platform::Texture> dirtMask) {
    platform::SceneObject& root = scene.CreateObject(gem.name);
    Fill(root, gem, std::move(dirtMask));
    root.Hide();
    return root;
}

platform::SceneObject& BuildGemTemplate(platform::SceneObject& parent, const GemShapes& gem,
                                        std::shared_ptr<platform::Texture> dirtMask) {
    platform::SceneObject& root = parent.AddChild(gem.name);
    Fill(root, gem, std::move(dirtMask));
    return root;
}

}  // namespace content
