#include "content/polishing/polishing.h"

#include <string>

#include "content/machines/machine_models.h"
#include "content/set_dressing.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/system/settings.h"
#include "polish/pad_under_finger.h"
#include "sound/polishing_sounds.h"

namespace content {

using platform::SceneObject;

void PolishGemMasks::OnStart() {
    // With three mask sets, index 1 takes the second, while -1 or 3 falls back to the first. The
    // empty test must stay ahead of this, since the fallback itself reads entry 0.
    if (!machine || masks.empty()) return;
    int g = GameController::CurGemIndex;
    // No gem chosen (a test scene, or a finished step): the first gem's masks.
    const GemMasks& m = masks[g >= 0 && static_cast<std::size_t>(g) < masks.size() ? static_cast<std::size_t>(g) : 0];
    machine->maskTexture = m.dirt;
    machine->cleanMaskTexture = m.clean;
}

namespace {

// The machine's model is made anew whenever another is chosen: its pad, the
// part that presses on the gem, is looked up every frame.
class PadShadowCaster final : public platform::Component {
public:
    const char* TypeName() const override { return "PadShadowCaster"; }
    PolishMachine* machine = nullptr;
    PadUnderFinger* pad = nullptr;
    ContactShadow* shadow = nullptr;
    void OnFrame() override {
        if (!shadow || !machine || !pad) return;
        SceneObject* model = machine->CurrentMachineGO;
        SceneObject* body = model ? model->FindChild(pad->bodyName) : nullptr;
        shadow->caster = body ? body->FindChild(pad->padName) : nullptr;
    }
};

// Once grinding is over the gem is out of its rock: it shows its far side
// through its near one, and its inner part (the core grinding must spare),
// which would show through as a second, darker gem, is left undrawn.
class GemOutOfItsRock final : public platform::Component {
public:
    const char* TypeName() const override { return "GemOutOfItsRock"; }
    GameController* controller = nullptr;
    void OnFrame() override {
        if (!controller) return;
        SceneObject* inner = controller->stoneReferenceInside;
        if (auto* r = inner ? inner->GetComponent<platform::MeshRenderer>() : nullptr) r->SetEnabled(false);
        SceneObject* gem = controller->stoneReference;
        if (auto* r = gem ? gem->GetComponent<platform::MeshRenderer>() : nullptr)
            for (auto& m : r->sharedMaterials)
                if (m && m->shading == platform::Shading::Gem) m->SetFloat("_FarSide", 1);
    }
};

// The polishing step's gem hangs in front of the backdrop: a soft shadow on
// a floor just under it grounds it, and the machine's pad darkens the table
// it rubs. Under the effects' root, so the shop covers them with the rest.
void AddPolishingShadows(platform::Scene& scene, GameController& controller, PolishMachine& machine,
                         PadUnderFinger& pad) {
    if (!controller.stoneSpawn) return;
    SceneObject* effects = scene.Find("Effects");
    SceneObject& set = effects ? effects->AddChild("PolishShadows") : scene.CreateObject("PolishShadows");
    set.Hide();
    ContactShadow& under = AddContactShadow(set, "GemFloorShadow", *controller.stoneSpawn, 0);
    under.gapBelow = 0.14f;
    under.fadeHeight = 2.5f;
    under.strength = 0.5f;
    under.spread = 0.95f;
    ContactShadow& onTable = AddContactShadow(set, "PadShadow", set, 0);
    onTable.caster = nullptr;
    onTable.surface = controller.stoneSpawn;
    onTable.fadeHeight = 3.f;
    onTable.strength = 0.7f;
    onTable.spread = 2.2f;
    set.AddComponent<GemOutOfItsRock>().controller = &controller;
    auto& finder = set.AddComponent<PadShadowCaster>();
    finder.machine = &machine;
    finder.pad = &pad;
    finder.shadow = &onTable;
    controller.polishObjects.push_back(&set);
}

}  // namespace

Polishing AddPolishing(platform::Scene& scene, GameController& controller, const PolishingWidgets& widgets) {
    return AddPolishing(scene, controller, widgets, PolishingDataFile(), GameGemMasks());
}

Polishing AddPolishing(platform::Scene& scene, GameController& controller, const PolishingWidgets& widgets,
                       const PolishingData& data, const std::vector<GemMasks>& masks) {
    const std::size_t gems = controller.stoneTemplates.size();
    auto tooShort = [&](const char* key, std::size_t n) {
        if (n < gems)
            throw platform::ConfigError(data.file + ": key \"" + key + "\": " + std::to_string(n) +
                                        " entries for " + std::to_string(gems) + " gem templates");
    };
    tooShort("gems", masks.size());
    tooShort("referenceCleanPercentage", data.referenceCleanPercentage.size());
    tooShort("cleanDiffPercentage", data.cleanDiffPercentage.size());

    Polishing out;
    MachineCatalogue cat = BuildMachineTemplates(scene, data);
    out.templates = cat.templates;

    SceneObject& logicObject = scene.CreateObject("PolishMachineLogic");
    auto& logic = logicObject.AddComponent<PolishMachineLogic>();
    logic.PolishMachinesList = std::move(cat.entries);
    logic.MachinePrices = data.MachinePrices;
    out.catalogue = &logic;

    // The machine moves in a plane between the stone and the camera.
    SceneObject& node = scene.CreateObject("PolishMachine");
    float stoneZ = controller.stoneSpawn ? controller.stoneSpawn->Position().z : 0.f;
    node.SetLocalPosition({0, 3.f, stoneZ - data.machineDepth});
    node.Hide();
    auto& chooser = node.AddComponent<PolishGemMasks>();  // before the machine: see its comment
    auto& machine = node.AddComponent<PolishMachine>();
    chooser.machine = &machine;
    chooser.masks = masks;

    SceneObject& dustObject = node.AddChild("GarbagePS");
    dustObject.SetLocalPosition({-data.mouseOffset.x, -data.mouseOffset.y, 0.1f});
    auto& dust = dustObject.AddComponent<platform::ParticleEffect>();
    dust.kind = platform::ParticleKind::Dust;
    dust.color = platform::Color::Hex(0xcdb89a);
    dust.color2 = platform::Color::Hex(0x8f7b62);
    dust.looping = true;
    dust.emissionRate = 45;
    dust.speed = 1.2f;
    dust.lifetime = 0.6f;
    dust.size = 0.06f;
    dust.spread = 0.8f;
    dust.direction = {0, 0, -1};
    dust.gravity = 1.5f;
    out.dust = &dust;

    // After the machine: it moves and turns the node first, then the pad is
    // put back on the cleaning ray.
    auto& pad = node.AddComponent<PadUnderFinger>();
    pad.machine = &machine;
    pad.padDepth = kMachinePadDepth;
    pad.followers = {&dustObject};
    node.AddComponent<PolishingSounds>().machine = &machine;

    machine.sellButton = widgets.sellButton;
    machine.progressSlider = widgets.progressSlider;
    machine.progressText = widgets.progressText;
    machine.polishTutorial = widgets.polishTutorial;
    machine.activeOutline = controller.buttonActiveOutline;
    machine.PolishMachinesConfig = &logic;
    machine.referenceCleanPercentage = data.referenceCleanPercentage;
    machine.cleanDiffPercentage = data.cleanDiffPercentage;
    machine.FinishPS = widgets.finishEffect ? widgets.finishEffect : controller.FinishPolishPSNode;
    machine.GarbagePS = &dust;
    machine.mouseOffsetX = data.mouseOffset.x;
    machine.mouseOffsetY = data.mouseOffset.y;
    machine.cleanOffsetX = data.cleanOffset.x;
    machine.cleanOffsetY = data.cleanOffset.y;
    if (!masks.empty()) {
        machine.maskTexture = masks.front().dirt;
        machine.cleanMaskTexture = masks.front().clean;
    }

    AddPolishingShadows(scene, controller, machine, pad);
    controller.polishObjects.push_back(&node);
    out.node = &node;
    out.machine = &machine;
    return out;
}

}  // namespace content
