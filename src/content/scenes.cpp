#include "scenes.h"

#include "gems/gem_thresholds.h"
#include "gems/gems.h"
#include "content/polishing/gem_masks.h"
#include "content/polishing/polishing_data.h"

namespace content {

void RegisterScenes(platform::Engine& engine, const Tunables& tunables) {
    // Every data file is read now, so a bad set-up stops the program before
    // the first frame rather than in the middle of a level.
    std::vector<std::string> names;
    for (const GemShapes& g : GemCatalog()) names.push_back(g.name);
    LoadGemThresholds(tunables.assetsDir / "gems.json", names);
    PolishingDataFile();
    GameGemMasks();

    engine.RegisterScene(kLoadingScene, [tunables](platform::Scene& s) { BuildLoadingScene(s, tunables); });
    engine.RegisterScene(kGameScene, [tunables](platform::Scene& s) { BuildGameScene(s, tunables); });
}

}  // namespace content
