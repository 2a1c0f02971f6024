#include "gem_setup.h"

#include "gems/gem_template.h"
#include "gems/gem_thresholds.h"
#include "gems/gems.h"
#include "platform/mesh_renderer.h"
#include "platform/physics.h"

namespace content {

using namespace platform;

GemSetup AddGemTemplates(SceneObject& parent, const Tunables& tunables) {
    GemSetup setup;
    std::vector<std::string> names;
    for (const GemShapes& g : GemCatalog()) {
        setup.templates.push_back(&BuildGemTemplate(parent, g));
        names.push_back(g.name);
    }
    GemThresholdLists t = LoadGemThresholds(tunables.assetsDir / "gems.json", names);
    setup.successThresholds = t.success;
    setup.failThresholds = t.fail;
    return setup;
}

}  // namespace content
