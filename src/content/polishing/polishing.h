// The polishing step of "Release_Game", built in one call: the machine
// catalogue with its templates, the polishing node with the PolishMachine,
// its dust effect and the per-gem masks, all bound to the game controller.
// The node starts hidden and joins the controller's polishing objects; the
// controller shows it when polishing begins. The widgets are the scene's.
#pragma once

#include <vector>

#include "content/polishing/gem_masks.h"
#include "content/polishing/polishing_data.h"
#include "game/game_controller.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene.h"
#include "polish/polish_machine.h"
#include "shop/polish_machine_logic.h"

namespace content {

struct PolishingWidgets {
    platform::UiSlider* progressSlider = nullptr;  // 0..1
    platform::UiLabel* progressText = nullptr;
    platform::UiButton* sellButton = nullptr;       // may be null
    platform::SceneObject* polishTutorial = nullptr;
    platform::SceneObject* finishEffect = nullptr;  // null: the controller's FinishPolishPSNode
};

struct Polishing {
    platform::SceneObject* node = nullptr;       // carries the PolishMachine; hidden until polishing
    PolishMachine* machine = nullptr;
    PolishMachineLogic* catalogue = nullptr;     // on its own root object "PolishMachineLogic"
    platform::SceneObject* templates = nullptr;  // hidden root of the machine templates
    platform::ParticleEffect* dust = nullptr;
};

// With the game's data file and masks. Throws platform::ConfigError when the
// file is malformed or its per-gem lists are shorter than the controller's
// gem templates.
Polishing AddPolishing(platform::Scene& scene, GameController& controller, const PolishingWidgets& widgets);
Polishing AddPolishing(platform::Scene& scene, GameController& controller, const PolishingWidgets& widgets,
                       const PolishingData& data, const std::vector<GemMasks>& masks);

// Hands the polishing machine the masks of the gem being made. It sits on
// the machine's node before the machine, so its start runs first: by then
// the controller has chosen the gem (the node is shown only for polishing).
class PolishGemMasks final : public platform::Component {
public:
    const char* TypeName() const override { return "PolishGemMasks"; }
    void OnStart() override;
    PolishMachine* machine = nullptr;
    std::vector<GemMasks> masks;  // per gem index
};

}  // namespace content
