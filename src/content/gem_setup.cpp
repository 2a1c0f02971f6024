#include "content/gem_setup.h"

#include "content/gems/gem_template.h"
#include "content/gems/gem_thresholds.h"
#include "content/gems/gems.h"
#include "content/polishing/gem_masks.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"

namespace content {

using namespace platform;

GemSetup AddGemTemplates(SceneObject& parent, const Tunables& tunables) {
    GemSetup setup;
    std::vector<std::string> names;
    const auto& masks = GameGemMasks();
    const auto& gems = GemCatalog();
    for (const GemShapes& gem : gems) names.push_back(gem.name);
    GemThresholdLists t = LoadGemThresholds(tunables.assetsDir / "gems.json", names);
    for (std::size_t i = 0; i < gems.size(); ++i) {
        // The dirt shows from the start: the rough stone's cut faces reveal a dirty gem.
        auto dirt = i < masks.size() ? masks[i].dirt : nullptr;
        // The designer's colour, not the one the shapes were first made with.
        GemShapes gem = gems[i];
        gem.color = t.colors[i];
        setup.templates.push_back(&BuildGemTemplate(parent, gem, dirt));
    }
    setup.successThresholds = t.success;
    setup.failThresholds = t.fail;
    return setup;
}

}  // namespace content
