// "Release_Game": one level. The 3D set (camera rig, backdrop, grinder, the
// stone's spawn, effects), the gem templates, and the interface of the
// grinding, polishing and sell steps, all bound to the GameController.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/gem_setup.h"
#include "content/particle_kit.h"
#include "content/payout_display.h"
#include "content/polishing/polishing.h"
#include "content/polishing/polishing_glints.h"
#include "content/scenes.h"
#include "content/set_dressing.h"
#include "content/shapes.h"
#include "content/shop/shop_screen.h"
#include "content/ui/popup_ui.h"
#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "content/wipe_surfaces.h"
#include "game/game_controller.h"
#include "game/grind_meter.h"
#include "game/hint_placement.h"
#include "game/level_opening.h"
#include "game/sharp_button_controller.h"
#include "game/sharp_collisions.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/particles.h"
#include "platform/storage/built_once.h"
#include "screens/rating_popup_controller.h"
#include "sound/grinder_sounds.h"
#include "sound/sound_names.h"
#include "sound/sound_on_show.h"
#include "sound/sound_toggle.h"

namespace content {

using namespace platform;

namespace {

std::shared_ptr<Texture> GradientTexture(Color top, Color bottom) {
    return platform::BuiltOnce::Get<Texture>(platform::KeyOf("gradient", top.r, top.g, top.b, bottom.r, bottom.g, bottom.b),
                                   [&] { return VerticalGradient(64, "backdrop", top, bottom); });
}

SceneObject& MeshObject(SceneObject& parent, std::string name, std::shared_ptr<Mesh> mesh,
                        std::vector<std::shared_ptr<Material>> materials) {
    SceneObject& o = parent.AddChild(std::move(name));
    o.AddComponent<MeshComponent>(std::move(mesh));
    o.AddComponent<MeshRenderer>(std::move(materials));
    return o;
}

// The camera rig shakes while the target shape touches the grinder.
Animator& CameraRig(SceneObject& rig) {
    auto& anim = rig.AddComponent<Animator>();
    anim.AddState({"Idle", 1.f, true, "", [](SceneObject& o, float) { o.SetLocalPosition({0, 0, 0}); }, {}});
    anim.AddState({"Shake", 0.2f, true, "",
                   [](SceneObject& o, float t) {
                       o.SetLocalPosition({0.035f * std::sin(t * 190.f), 0.03f * std::cos(t * 240.f), 0});
                   },
                   {}});
    anim.AddState({"Hold", 0.15f, false, "Idle",
                   [](SceneObject& o, float t) {
                       Vector3 p = o.LocalPosition();
                       float k = 1.f - t / 0.15f;
                       o.SetLocalPosition({p.x * k, p.y * k, 0});
                   },
                   {}});
    anim.AddTrigger("Shake", "Shake");
    anim.AddTrigger("Hold", "Hold");
    return anim;
}

// A button that breathes once its step is done ("Pulse").
void AddPulse(SceneObject& button) {
    auto& pulse = button.AddComponent<Animator>();
    pulse.AddState({"Idle", 1.f, true, "", nullptr, {}});
    pulse.AddState({"Pulse", 0.8f, true, "",
                    [](SceneObject& o, float t) { o.SetLocalScale(Vector3::One() * (1.f + 0.06f * std::sin(t * 7.85f))); },
                    {}});
    pulse.AddTrigger("Pulse", "Pulse");
}

// A full-screen node under the canvas that groups one step's widgets.
SceneObject& StepLayer(SceneObject& canvas, std::string name) {
    SceneObject& layer = Node(canvas, std::move(name), {{0.5f, 0.5f}, {0, 0}, {540, 960}});
    auto* rect = layer.GetComponent<UiRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->size = {0, 0};
    return layer;
}

void AddController(GameController& gc, const Tunables& tunables) {
    gc.movingStep = tunables.movingStep;
    gc.collisionSlowdown = tunables.collisionSlowdown;
    gc.idleSecondsLimit = tunables.idleSecondsLimit;
    gc.polishRotationSpeed = tunables.polishRotationSpeed;
    gc.cameraPolishFieldOfView = tunables.polishCameraFieldOfView;
}

void AddCameraLightAndBackdrop(Scene& scene, GameController& gc) {
    SceneObject& rig = scene.CreateObject("CameraRig");
    gc.cameraAnimator = &CameraRig(rig);
    SceneObject& camObj = rig.AddChild("Main Camera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = 40.f;
    camObj.SetLocalPosition({0, 3.85f, -10});
    camObj.SetLocalEulerAngles({9.4f, 0, 0});

    SceneObject& sun = scene.CreateObject("Sun");
    sun.SetLocalEulerAngles({50, -30, 0});
    auto& sunLight = sun.AddComponent<Light>();
    sunLight.intensity = 1.1f;
    sunLight.range = 0;  // directional

    auto backdropMat = std::make_shared<Material>("Backdrop", Shading::Unlit, Color::White());
    backdropMat->SetTexture("_MainTex", GradientTexture(Color::Hex(0x8ec5ff), Color::Hex(0xf6d6ff)));
    SceneObject& background = scene.CreateObject("Background");
    background.AddComponent<MeshComponent>(QuadMesh("Backdrop", 30, 30));
    background.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{backdropMat});
    gc.background = &background;
}

// Answers the grinder's root, which the grinding step shows and hides.
SceneObject& AddGrinder(Scene& scene, GameController& gc) {
    SceneObject& world = scene.CreateObject("Grinder");
    SceneObject& table = world.AddChild("TableWrapper");
    table.SetLocalPosition({0, 0.5f, 0});
    gc.tableWrapper = &table;
    auto steel = std::make_shared<Material>("Steel", Shading::Metal, Color::Hex(0x9aa3b5));
    auto wheelMat = std::make_shared<Material>("Wheel", Shading::Rock, Color::Hex(0x6e6a78));
    // The grinder's housing stands on a wooden workbench that runs out of the picture.
    auto baseMat = std::make_shared<Material>("Base", Shading::Lit, Color::Hex(0x3b4470));
    // The bench fills a third of the screen, so its light is painted on:
    // drawn unlit, the top in the key light, its edges in shade.
    auto woodMat = std::make_shared<Material>("Workbench", Shading::Unlit, Color::Hex(0xf4ece4));
    woodMat->SetTexture("_MainTex", WoodTexture());
    auto woodEdgeMat = std::make_shared<Material>("Workbench Edge", Shading::Unlit, Color::Hex(0x9c8b80));
    woodEdgeMat->SetTexture("_MainTex", WoodTexture());
    SceneObject& base = MeshObject(table, "Base", BoxMesh("Base", {3.7f, 0.5f, 2.3f}), {baseMat});
    base.SetLocalPosition({0, -0.35f, 0});
    MeshObject(table, "Workbench", SlabMesh("Workbench", {12.f, 0.5f, 8.f}), {woodMat, woodEdgeMat})
        .SetLocalPosition({0, -0.85f, -0.6f});
    // The wheel's top is the cutting plane (table + 0.85): the stone is cut where it touches.
    SceneObject& wheel = MeshObject(table, "Wheel", CylinderMesh("Wheel", 1.6f, 0.36f, Axis::Y, 48), {wheelMat, steel});
    wheel.SetLocalPosition({0, 0.67f, 0});
    MeshObject(table, "Spindle", CylinderMesh("Spindle", 0.35f, 0.6f, Axis::Y, 24), {steel}).SetLocalPosition({0, 0.2f, 0});
    struct Spin final : Component {
        void OnFrame() override { Object().Rotate({0, 1, 0}, 360.f * Runtime().GetTime().FrameDuration()); }
    };
    wheel.AddComponent<Spin>();
    // The trigger sits just under the cutting plane (table + 0.85): its top
    // at 1.345, 0.005 below the plane, so every contact has something below
    // the plane to cut, and a touch of the target shape costs it little more.
    SceneObject& trigger = world.AddChild("GrinderTrigger");
    trigger.SetLocalPosition({0, 1.165f, 0});
    auto& box = trigger.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {3.4f, 0.36f, 3.4f};
    trigger.AddComponent<SharpCollisions>();
    world.AddComponent<GrinderSounds>();
    // The housing's shadow on the bench (its top at table - 0.6).
    AddContactShadow(world, "BaseShadow", base, -0.1f).spread = 1.25f;
    return world;
}

// The stone's spawn scales the gem away at the sell step.
SceneObject& AddStoneSpawn(Scene& scene, GameController& gc) {
    SceneObject& spawn = scene.CreateObject("StoneSpawn");
    gc.stoneSpawn = &spawn;
    auto& spawnAnim = spawn.AddComponent<Animator>();
    spawnAnim.AddState({"Idle", 1.f, true, "", nullptr, {}});
    spawnAnim.AddState({"ScaleOut", 0.4f, false, "",
                        [](SceneObject& o, float t) {
                            float k = std::max(0.f, 1.f - t / 0.4f);
                            o.SetLocalScale({k, k, k});
                        },
                        {}});
    spawnAnim.AddTrigger("ScaleOut", "ScaleOut");

    SceneObject& lightTpl = scene.CreateObject("StoneSpotLight");
    auto& spot = lightTpl.AddComponent<Light>();
    spot.color = Color::Hex(0xfff2d6);
    spot.intensity = 0.8f;
    spot.range = 6.f;
    lightTpl.SetLocalPosition({0, 1.8f, -1.5f});
    lightTpl.Hide();
    gc.stoneSpotLight = &lightTpl;
    return spawn;
}

void AddGems(Scene& scene, GameController& gc, const Tunables& tunables) {
    SceneObject& templates = scene.CreateObject("GemTemplates");
    GemSetup gems = AddGemTemplates(templates, tunables);
    templates.Hide();
    for (SceneObject* t : gems.templates) {
        t->Show();  // the parent keeps them out of play; copies come up active
        gc.stoneTemplates.push_back(t);
    }
    gc.volumeDiffPercentageList = gems.successThresholds;
    gc.volumeDiffFailPercentageList = gems.failThresholds;
}

void AddGrindingEffects(SceneObject& fxRoot, GameController& gc) {
    auto& sparks = Effect(fxRoot, "Sparks", ParticleKind::Sparks, Color::Hex(0xffe08a), Color::Hex(0xff8c1a));
    sparks.Object().SetLocalPosition({0, 1.35f, -0.6f});
    sparks.looping = true;
    sparks.playOnActivate = true;
    sparks.emissionRate = 120;
    sparks.speed = 4;
    sparks.spread = 0.6f;
    sparks.direction = {0, 0.6f, -1};
    gc.sparksPS = &sparks;
    auto& sparkAnim = sparks.Object().AddComponent<Animator>();
    sparkAnim.AddState({"Grinding_Anim", 0.3f, true, "",
                        [](SceneObject& o, float t) { o.SetLocalScale(Vector3::One() * (0.9f + 0.2f * std::sin(t * 20))); },
                        {}});
    gc.sparksAnimator = &sparkAnim;
    sparks.Object().Hide();

    auto& dust = Effect(fxRoot, "SharpStonePS", ParticleKind::Dust, Color::Hex(0xd8cfc4, 0.8f), Color::Hex(0xa89f95, 0.8f));
    dust.Object().SetLocalPosition({0, 1.4f, 0});
    dust.looping = true;
    dust.emissionRate = 40;
    dust.speed = 1.2f;
    dust.gravity = 0.5f;
    gc.SharpStonePS = &dust;

    auto& rocks = Burst(fxRoot, "BigRocksExplosion", ParticleKind::Burst, Color::Hex(0x8d8478), Color::Hex(0x5e574f),
                        {.count = 90, .speed = 5, .gravity = 9, .lifetime = 1.2f, .size = 0.16f});
    gc.bigRocksExplosion = &rocks;
}

void AddCelebrationEffects(SceneObject& fxRoot, GameController& gc) {
    // The sell step moves "GlowPS" beside the gem; its light hangs from it
    // so that it sits behind the gem instead (the sell copy at 0, 3.1, 0),
    // a soft halo framing it rather than a blob over a card.
    SceneObject& glowNode = fxRoot.AddChild("GlowPS");
    auto& glowFx = Effect(glowNode, "Halo", ParticleKind::Glow, Color::Hex(0xfff3b0, 0.2f), Color::Hex(0xffd6f5, 0.2f));
    glowFx.Object().SetLocalPosition(Vector3{0, 2.75f, 1.6f} - Vector3{1.34f, 3.4f, 1.5f});
    glowFx.looping = true;
    glowFx.playOnActivate = true;
    glowFx.emissionRate = 10;
    glowFx.speed = 0.5f;
    glowFx.gravity = 0;
    glowFx.lifetime = 1.6f;
    glowFx.size = 1.1f;
    gc.GlowPS = &glowNode;

    auto& confettiFx = Effect(fxRoot, "ConfettiPS", ParticleKind::Confetti, palette::Pink, palette::Gold);
    confettiFx.Object().SetLocalPosition({0, 6.5f, 0});
    confettiFx.burstCount = 160;
    confettiFx.emissionRate = 0;
    confettiFx.playOnActivate = true;
    confettiFx.speed = 5;
    confettiFx.gravity = 4;
    confettiFx.lifetime = 2.5f;
    gc.ConfettiPS = &confettiFx.Object();

    auto& wowFx = Effect(fxRoot, "WowPS", ParticleKind::Fireworks, palette::Gold, palette::Blue);
    wowFx.burstCount = 80;
    wowFx.playOnActivate = true;
    wowFx.Object().SetLocalPosition({0, 5, 0});
    wowFx.Object().Hide();
    gc.wowPS = &wowFx.Object();

    auto& finish = Effect(fxRoot, "FinishPolishPS", ParticleKind::Sparkle, Color::White(), palette::Gold);
    finish.burstCount = 60;
    finish.playOnActivate = true;
    gc.FinishPolishPSNode = &finish.Object();
    finish.Object().AddComponent<SoundOnShow>().effect = sounds::kChime;
}

// The sell step's copy of the gem comes with one polished material for
// every gem; this dresses it in its own gem's colour as soon as it shows.
// The colour is the copy's inner part's, which is the gem's darkened by
// 0.3 (see gem_template.cpp).
class PolishedInItsColour final : public Component {
public:
    std::shared_ptr<Material> polished;
    void OnFrame() override {
        for (const auto& copy : Object().Children()) {
            auto* renderer = copy->GetComponent<MeshRenderer>();
            SceneObject* inner = copy->Child(0);
            auto* innerRenderer = inner ? inner->GetComponent<MeshRenderer>() : nullptr;
            if (!renderer || !innerRenderer || innerRenderer->sharedMaterials.empty() || !innerRenderer->sharedMaterials[0])
                continue;
            for (auto& m : renderer->sharedMaterials)
                if (m == polished) m = Tinted(innerRenderer->sharedMaterials[0]->color);
        }
    }

private:
    std::shared_ptr<Material> Tinted(Color inner) {
        Color gem{std::min(inner.r / 0.7f, 1.f), std::min(inner.g / 0.7f, 1.f), std::min(inner.b / 0.7f, 1.f), 1.f};
        for (auto& m : _tinted)
            if (m->color == gem) return m;
        auto m = std::make_shared<Material>(*polished);
        m->color = gem;
        _tinted.push_back(m);
        return m;
    }
    std::vector<std::shared_ptr<Material>> _tinted;
};

// The polished gem's copy for the sell step; answers its spawn.
SceneObject& AddSellCopy(Scene& scene, GameController& gc) {
    SceneObject& sellSpawn = scene.CreateObject("RefStoneSellSpawn");
    sellSpawn.SetLocalPosition({0, 3.1f, 0});
    sellSpawn.SetLocalScale({1.6f, 1.6f, 1.6f});
    gc.refStoneSellSpawn = &sellSpawn;
    gc.grayStoneMaterial = std::make_shared<Material>("Polished", Shading::Gem, Color::Hex(0xeaf4ff));
    gc.grayStoneMaterial->SetFloat("_Metallic", 0.6f);
    gc.grayStoneMaterial->SetFloat("_Glossiness", 0.9f);
    sellSpawn.AddComponent<PolishedInItsColour>().polished = gc.grayStoneMaterial;
    return sellSpawn;
}

// Caption and the buttons that stay through the whole level.
void AddHeader(SceneObject& canvas, GameController& gc) {
    // Between the corner buttons, "LEVEL 100" included.
    gc.headerText = &Label(canvas, "Header", Top(70, {292, 80}), "LEVEL 1", 50);
    gc.restartButton = &IconButton(canvas, "RestartButton", TopLeft({24, 24}, {96, 96}), RestartIcon(), palette::Orange);
    gc.vibroButton = &IconButton(canvas, "VibroButton", TopRight({24, 24}, {96, 96}), VibrationIcon(false), palette::Blue);
    gc.vibroImage = gc.vibroButton->Object().FindChild("Icon")->GetComponent<UiImage>();
    gc.vibroOnSprite = VibrationIcon(true);
    gc.vibroOffSprite = VibrationIcon(false);
    // The sound switch hangs under the vibration switch, so it is shown
    // and hidden with it; its top edge a finger's gap below it.
    auto& sound = IconButton(gc.vibroButton->Object(), "SoundButton", {{0.5f, 0}, {0, -12}, {64, 64}}, SoundIcon(true),
                             palette::Blue);
    sound.Object().GetComponent<UiRect>()->pivot = {0.5f, 1};
    auto& toggle = sound.Object().AddComponent<SoundToggle>();
    toggle.button = &sound;
    toggle.image = sound.Object().FindChild("Icon")->GetComponent<UiImage>();
    toggle.onSprite = SoundIcon(true);
    toggle.offSprite = SoundIcon(false);
}

void AddLevelOpening(SceneObject& uiRoot, GameController& gc) {
    // Under the caption, above the stone, over the hints: the banner never
    // covers what the player works on, and touches go through it.
    SceneObject& layer = Canvas(uiRoot, "OpeningCanvas", 5);
    SceneObject& banner = Panel(layer, "LevelOpening", Top(150, {340, 140}), palette::Panel, 34);
    banner.GetComponent<UiImage>()->raycastTarget = false;
    banner.Hide();
    auto& opening = layer.AddComponent<LevelOpening>();
    opening.banner = &banner;
    opening.title = &Label(banner, "Title", Center({0, 20}, {320, 76}), "", 56, palette::Gold);
    opening.detail = &Label(banner, "Detail", Center({0, -40}, {320, 40}), "", 26, palette::White);
    opening.fade = &banner.AddComponent<UiGroupOpacity>();
    if (gc.takeCashButton)
        gc.takeCashButton->Clicked().Join([&gc] {
            auto value = [](UiSlider* s) { return s ? s->Value() : 0.f; };
            float quality = (value(gc.cutQualitySlider) + value(gc.purityQualitySlider)) / 2.f;
            int payout = gc.buttonMoneyValue ? std::atoi(gc.buttonMoneyValue->text.c_str()) : 0;
            LevelOpening::NoteFinishedGem(static_cast<int>(std::lround(quality * 100.f)), payout);
        });
}

void AddGrindMeter(SceneObject& canvas, GameController& gc) {
    // A slim bar above GRIND, among the grinding controls, so it goes with them.
    SceneObject* controls = canvas.FindChild("GrindControls");
    if (!controls) return;
    auto& bar = Bar(*controls, "RockMeter", Bottom(232, {300, 30}), "POLISH", palette::Orange);
    auto& meter = controls->AddComponent<GrindMeter>();
    meter.controller = &gc;
    meter.bar = &bar;
    meter.sparks = gc.sparksPS;
    meter.warningSound = sounds::kWarning;
    if (SceneObject* money = bar.Object().FindChild("Money")) money->Hide();
    UiLabel& warning = Label(*controls, "GemWarning", Bottom(272, {420, 40}), "Careful: the gem is close!", 28,
                             Color::Hex(0xff453a));
    warning.Object().Hide();
    meter.warning = &warning.Object();
}

void AddDevelopmentTools(SceneObject& canvas, GameController& gc) {
    // Resetting the progress is a tool for whoever builds levels: a player
    // never sees it (the controller skips a reset button the scene leaves unset).
    if (!Engine::Current().GetDevice().IsEditor()) return;
    gc.resetButton = &Button(canvas, "ResetButton", TopLeft({24, 136}, {120, 52}), "RESET", Color::Hex(0x6b6f80), 22);
}

void AddGrindingInterface(SceneObject& canvas, GameController& gc, SceneObject& grinder) {
    auto& grind = Button(canvas, "GrindButton", Bottom(90, {260, 120}), "GRIND", palette::Orange, 44);
    grind.Object().AddComponent<SharpButtonController>();
    gc.grindButton = &grind.Object();
    // The polish button waits hidden among the grinding controls: it shows
    // once grinding has succeeded and goes away with them when polishing begins.
    SceneObject& grindControls = StepLayer(canvas, "GrindControls");
    // The idle reminder shows both hints whatever the step; each hint hangs
    // under its own step's controls, so only the one of the step on screen
    // can appear.
    // Under the sound switch, clear of it; the hand stands where a drag
    // turns the stone, beside it on the right.
    SceneObject& hint = Node(grindControls, "SwipeToPlayHint", Top(186, {480, 130}));
    Label(hint, "Text", Center({0, 18}, {480, 50}), "Drag to turn the stone", 34);
    Label(hint, "Text2", Center({0, -20}, {480, 40}), "Release or hold GRIND to grind", 26);
    auto& hand = Node(hint, "Hand", Center({170, -110}, {70, 70})).AddComponent<UiImage>();
    hand.sprite = HandIcon();
    hand.raycastTarget = false;
    gc.swipeToPlayHint = &hint;
    gc.sharpObjects = {&grind.Object(), &grinder, &grindControls};

    auto& polish = Button(grindControls, "PolishButton", Bottom(90, {300, 120}), "POLISH", palette::Green, 44);
    AddPulse(polish.Object());
    polish.Object().Hide();
    gc.polishButton = &polish;
}

// On a canvas of its own above the level's, so its shade covers every
// widget of the level, the shop button included.
void AddFailScreen(SceneObject& uiRoot, GameController& gc) {
    SceneObject& fail = FullPanel(Canvas(uiRoot, "FailCanvas", 1), "FailScreen", palette::Shade);
    Panel(fail, "Card", Center({0, 40}, {470, 360}), Color::Hex(0x2b2f55), 36);
    Label(fail, "Title", Center({0, 140}, {440, 80}), "OOPS!", 64, palette::Pink);
    Label(fail, "Text", Center({0, 60}, {460, 60}), "The gem was ground away", 27);
    gc.FailReplayButton = &Button(fail, "ReplayButton", Center({0, -60}, {280, 110}), "TRY AGAIN", palette::Orange, 38);
    fail.AddComponent<SoundOnShow>().effect = sounds::kThud;
    fail.Hide();
    gc.FailScreenGO = &fail;
}

// Answers the widgets the polishing machine drives.
PolishingWidgets AddPolishingInterface(SceneObject& canvas, GameController& gc) {
    SceneObject& polishUi = StepLayer(canvas, "PolishUI");
    auto& sell = Button(polishUi, "SellButton", Bottom(90, {300, 120}), "SELL", palette::Green, 44);
    sell.interactable = false;
    AddPulse(sell.Object());
    gc.sellButton = &sell;
    SceneObject& polishHint = Node(polishUi, "PolishTutorial", Top(275, {480, 80}));
    Label(polishHint, "Text", Center({0, 0}, {480, 60}), "Rub the gem to polish it", 34);
    gc.polishTutorial = &polishHint;
    auto& progress = Bar(polishUi, "Progress", Top(215, {400, 40}), "", palette::Green);
    gc.polishObjects = {&polishUi};

    PolishingWidgets widgets;
    widgets.progressSlider = &progress;
    widgets.progressText = progress.Object().FindChild("Money")->GetComponent<UiLabel>();
    widgets.sellButton = &sell;
    widgets.polishTutorial = &polishHint;
    return widgets;
}

void AddSellInterface(SceneObject& canvas, GameController& gc, SceneObject& sellSpawn) {
    SceneObject& sellUi = StepLayer(canvas, "SellUI");
    SceneObject& wallet = Panel(sellUi, "Wallet", Top(60, {240, 72}), palette::Panel, 36);
    auto& coin = Node(wallet, "Coin", {{0, 0.5f}, {40, 0}, {52, 52}}).AddComponent<UiImage>();
    coin.sprite = CoinIcon();
    coin.raycastTarget = false;
    gc.moneyText = &Label(wallet, "MoneyText", Center({24, 0}, {160, 60}), "0", 38, palette::Gold);
    gc.moneyText->Object().Hide();
    SceneObject& card = Panel(sellUi, "Quality", Bottom(250, {470, 230}), palette::Panel, 30);
    gc.colorQualitySlider = &Bar(card, "ColorBar", Center({70, 70}, {280, 40}), "COLOR", palette::Pink);
    gc.cutQualitySlider = &Bar(card, "CutBar", Center({70, 0}, {280, 40}), "CUT", palette::Blue);
    gc.purityQualitySlider = &Bar(card, "PurityBar", Center({70, -70}, {280, 40}), "PURITY", palette::Green);
    // Narrow enough to leave the shop button's caption beside it.
    auto& take = Button(sellUi, "TakeCashButton", Bottom(90, {300, 120}), "", palette::Gold, 40);
    take.Object().FindChild("Text")->GetComponent<UiLabel>()->text = "TAKE";
    take.Object().FindChild("Text")->GetComponent<UiRect>()->offset = {-50, 0};
    gc.buttonMoneyValue = &Label(take.Object(), "MoneyValue", Center({70, 0}, {140, 60}), "0", 40, palette::White);
    // One level pays once: the button stops being pressable at the first press.
    take.Clicked().Join([&take] { take.interactable = false; });
    gc.takeCashButton = &take;
    gc.coinsCount = gc.moneyText;
    gc.sellObjects = {&sellUi, &sellSpawn};
}

// The hints keep clear of the stone and the gem on every screen shape, and
// the hand is the size of the thumb it stands for.
void AddHintPlacement(GameController& gc) {
    constexpr float kThumb = 120.f;  // reference pixels: over a fifth of the screen's width
    if (gc.swipeToPlayHint) {
        // Two lines tight enough for the band above the stone on a 16:9 screen.
        SceneObject& hint = *gc.swipeToPlayHint;
        hint.GetComponent<UiRect>()->size.y = 70;
        auto line = [&](const char* name, float y, float height, float font) {
            if (SceneObject* o = hint.FindChild(name)) {
                o->GetComponent<UiRect>()->offset.y = y;
                o->GetComponent<UiRect>()->size.y = height;
                o->GetComponent<UiLabel>()->fontSize = font;
            }
        };
        line("Text", 14, 42, 30);
        line("Text2", -19, 32, 22);
        // On the controller's object, which is always active, so the hint is
        // in place on the frame it shows.
        auto& place = gc.Object().AddComponent<HintPlacement>();
        place.controller = &gc;
        place.hint = gc.swipeToPlayHint;
        place.hand = gc.swipeToPlayHint->FindChild("Hand");
        if (place.hand) place.hand->GetComponent<UiRect>()->size = {kThumb, kThumb};
    }
    if (gc.polishTutorial) {
        auto& place = gc.Object().AddComponent<HintPlacement>();
        place.controller = &gc;
        place.aboutGem = true;
        place.hint = gc.polishTutorial;
        place.topLimit = 240;  // under the progress bar
    }
}

// Rubbing that stalls shows where the dirt is left.
void AddPolishingGlints(Scene& scene, const Polishing& polishing) {
    SceneObject* polishUi = scene.Find("PolishUI");
    if (polishUi && polishing.node) AddDirtGlints(*polishUi, polishing);
}

SceneObject& AddRatingPopup(SceneObject& uiRoot, GameController& gc) {
    SceneObject& popupCanvas = Canvas(uiRoot, "PopupCanvas", 10);
    SceneObject& popup = FullPanel(popupCanvas, "RatingPopup", palette::Shade);
    auto& rating = popup.AddComponent<RatingPopupController>();
    BuildRatingPopup(popup, rating);
    popup.Hide();
    gc.RatingScreenGO = &rating;
    return popupCanvas;
}

}  // namespace

void BuildGameScene(Scene& scene, const Tunables& tunables) {
    auto& gc = scene.CreateObject("Game").AddComponent<GameController>();
    AddController(gc, tunables);

    AddCameraLightAndBackdrop(scene, gc);
    SceneObject& grinder = AddGrinder(scene, gc);
    SceneObject& spawn = AddStoneSpawn(scene, gc);
    // The stone's shadow on the wheel, whose top is the cutting plane.
    ContactShadow& stoneShadow = AddContactShadow(grinder, "StoneShadow", spawn, 1.35f);
    stoneShadow.fadeHeight = 3.f;
    stoneShadow.strength = 0.65f;
    AddGems(scene, gc, tunables);
    SceneObject& fxRoot = scene.CreateObject("Effects");
    AddGrindingEffects(fxRoot, gc);
    AddCelebrationEffects(fxRoot, gc);
    SceneObject& sellSpawn = AddSellCopy(scene, gc);

    SceneObject& uiRoot = scene.CreateObject("UI");
    SceneObject& canvas = Canvas(uiRoot, "Canvas");
    AddHeader(canvas, gc);
    AddDevelopmentTools(canvas, gc);
    AddGrindingInterface(canvas, gc, grinder);
    AddFailScreen(uiRoot, gc);
    PolishingWidgets polishing = AddPolishingInterface(canvas, gc);
    AddSellInterface(canvas, gc, sellSpawn);
    SceneObject& payout = AddPayoutCoins(scene, gc, tunables.coins, *scene.Find("Wallet"));
    AddCoinRelease(payout, gc);
    AddLevelOpening(uiRoot, gc);
    AddGrindMeter(canvas, gc);
    AddHintPlacement(gc);
    AddSellGemTouch(gc);
    SceneObject& wipeSurfaces = AddWipeSurfaces(scene, gc);
    SceneObject& popupCanvas = AddRatingPopup(uiRoot, gc);

    // The machine, its catalogue and the masks.
    Polishing polishingStep = AddPolishing(scene, gc, polishing);
    AddPolishingGlints(scene, polishingStep);

    // The machine shop and its button; the shop screen covers the level's
    // interface and its 3D objects.
    AddPolishShop(scene, gc, polishingStep, uiRoot, canvas, popupCanvas,
                  {&grinder, &spawn, &fxRoot, &sellSpawn, polishingStep.node, &payout, &wipeSurfaces});
}

}  // namespace content
