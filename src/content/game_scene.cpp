// "Release_Game": one level. The 3D set (camera rig, backdrop, grinder, the
// stone's spawn, effects) and the gem templates, bound to the GameController;
// the interface of the grinding, polishing and sell steps is built by the
// steps of game_scene_interface.cpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "content/game_scene_interface.h"
#include "content/gem_setup.h"
#include "content/particle_kit.h"
#include "content/payout_display.h"
#include "content/polishing/polishing.h"
#include "content/polishing/polishing_glints.h"
#include "content/scenes.h"
#include "content/set_dressing.h"
#include "content/shapes.h"
#include "content/shop/shop_screen.h"
#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "content/wipe_surfaces.h"
#include "game/game_controller.h"
#include "game/sharp_collisions.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/particles.h"
#include "platform/storage/built_once.h"
#include "sound/grinder_sounds.h"
#include "sound/sound_names.h"
#include "sound/sound_on_show.h"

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

void AddController(GameController& gc, const Tunables& tunables) {
    gc.movingStep = tunables.movingStep;
    gc.collisionSlowdown = tunables.collisionSlowdown;
    gc.idleSecondsLimit = tunables.idleSecondsLimit;
    gc.polishRotationSpeed = tunables.polishRotationSpeed;
    gc.cameraPolishFieldOfView = tunables.polishCameraFieldOfView;
}

// The grinding stage was laid out for 16:9, where this lens shows the
// grinder with a margin at the sides. A taller phone keeps that width in view
// and sees more sky and bench instead of a closer, cropped grinder. It lives
// on the grinder, so it holds only while the grinder is shown: polishing has
// its own lens, and selling and the shop see the plain one.
class StageLens final : public Component {
public:
    Camera* camera = nullptr;
    static constexpr float kFieldOfView = 40.f;          // vertical, at 16:9 and wider
    static constexpr float kNarrowestAspect = 9.f / 16.f;  // width over height

    static float FieldOfViewFor(float aspect) {
        if (aspect <= 0 || aspect >= kNarrowestAspect) return kFieldOfView;
        constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
        const float halfWidth = std::tan(kFieldOfView * 0.5f * kDegToRad) * kNarrowestAspect;
        return 2.f * std::atan(halfWidth / aspect) / kDegToRad;
    }
    void OnStart() override { Frame(); }
    void OnActivate() override { Frame(); }
    void OnFrame() override { Frame(); }
    void OnDeactivate() override {
        if (camera) camera->fieldOfView = kFieldOfView;
    }

private:
    void Frame() {
        const Vector2 screen = Runtime().ScreenSize();
        if (camera && screen.y > 0) camera->fieldOfView = FieldOfViewFor(screen.x / screen.y);
    }
};

Camera& AddCameraLightAndBackdrop(Scene& scene, GameController& gc) {
    SceneObject& rig = scene.CreateObject("CameraRig");
    gc.cameraAnimator = &CameraRig(rig);
    SceneObject& camObj = rig.AddChild("Main Camera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = StageLens::kFieldOfView;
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
    return cam;
}

// Answers the grinder's root, which the grinding step shows and hides.
SceneObject& AddGrinder(Scene& scene, GameController& gc, Camera& camera) {
    SceneObject& world = scene.CreateObject("Grinder");
    world.AddComponent<StageLens>().camera = &camera;
    SceneObject& table = world.AddChild("TableWrapper");
    table.SetLocalPosition({0, 0.5f, 0});
    gc.tableWrapper = &table;
    auto steel = std::make_shared<Material>("Steel", Shading::Metal, Color::Hex(0x9aa3b5));
    auto wheelMat = std::make_shared<Material>("Wheel", Shading::Rock, Color::Hex(0x6e6a78));
    auto darkSteel = std::make_shared<Material>("Dark Steel", Shading::Metal, Color::Hex(0x5c6275));
    // The grinder's housing stands on a wooden workbench that runs out of the picture.
    auto baseMat = std::make_shared<Material>("Base", Shading::Lit, Color::Hex(0x3b4470));
    // The bench fills a third of the screen, so its light is painted on:
    // drawn unlit, the top in the key light, its edges in shade.
    auto woodMat = std::make_shared<Material>("Workbench", Shading::Unlit, Color::Hex(0xf4ece4));
    woodMat->SetTexture("_MainTex", WoodTexture());
    auto woodEdgeMat = std::make_shared<Material>("Workbench Edge", Shading::Unlit, Color::Hex(0x9c8b80));
    woodEdgeMat->SetTexture("_MainTex", WoodTexture());
    SceneObject& base = MeshObject(table, "Base", BoxMesh("Base", {3.5f, 0.5f, 2.3f}), {baseMat});
    base.SetLocalPosition({0, -0.35f, 0});
    MeshObject(table, "Workbench", SlabMesh("Workbench", {12.f, 0.5f, 8.f}), {woodMat, woodEdgeMat})
        .SetLocalPosition({0, -0.85f, -0.6f});
    // The wheel's top is the cutting plane (table + 0.85): the stone is cut where it touches.
    // Rock grain is laid out in the mesh's own units; the wheel's mesh is
    // built three times over and scaled back, so the same grain runs three
    // times finer on it: the bonded grit of an abrasive wheel, not a boulder.
    constexpr float kGrit = 3.f;
    SceneObject& wheel = MeshObject(table, "Wheel", CylinderMesh("Wheel", 1.6f * kGrit, 0.36f * kGrit, Axis::Y, 48, true),
                                    {wheelMat});
    wheel.SetLocalPosition({0, 0.67f, 0});
    wheel.SetLocalScale(Vector3::One() / kGrit);
    // The wheel turns on a steel hub that fills the gap between the housing's
    // top (table - 0.1) and the wheel's underside (table + 0.49): a tall phone
    // sees under the wheel, and sees a machine part there, not a bare shaft.
    MeshObject(table, "Spindle", CylinderMesh("Spindle", 0.5f, 0.6f, Axis::Y, 48, true), {darkSteel})
        .SetLocalPosition({0, 0.195f, 0});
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

    auto& confettiFx = FestiveConfetti(Effect(fxRoot, "ConfettiPS", ParticleKind::Confetti, palette::Pink, palette::Gold));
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
// every gem; this dresses it in its own gem's colour. It sits on an object
// that is always active, so the copy is dressed while it still waits hidden
// and shows in its colour from its first frame. The colour is the copy's
// inner part's, which is the gem's darkened by 0.3 (see gem_template.cpp).
class PolishedInItsColour final : public Component {
public:
    std::shared_ptr<Material> polished;
    SceneObject* copies = nullptr;  // the sell spawn
    void OnFrame() override {
        if (!copies) return;
        for (const auto& copy : copies->Children()) {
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
    auto& dress = gc.Object().AddComponent<PolishedInItsColour>();
    dress.polished = gc.grayStoneMaterial;
    dress.copies = &sellSpawn;
    return sellSpawn;
}

// Rubbing that stalls shows where the dirt is left.
void AddPolishingGlints(Scene& scene, const Polishing& polishing) {
    SceneObject* polishUi = scene.Find("PolishUI");
    if (polishUi && polishing.node) AddDirtGlints(*polishUi, polishing);
}

}  // namespace

void BuildGameScene(Scene& scene, const Tunables& tunables) {
    auto& gc = scene.CreateObject("Game").AddComponent<GameController>();
    AddController(gc, tunables);

    Camera& camera = AddCameraLightAndBackdrop(scene, gc);
    SceneObject& grinder = AddGrinder(scene, gc, camera);
    SceneObject& spawn = AddStoneSpawn(scene, gc);
    // The stone's shadow on the wheel, whose top is the cutting plane: a wide
    // soft one that shows from its resting height, and a tight core that
    // comes in over the last stretch, so the shadow grows darker and firmer
    // as the stone comes down and the height reads at a glance.
    ContactShadow& stoneShadow = AddContactShadow(grinder, "StoneShadow", spawn, 1.35f);
    // (The blob fades from its middle out, so it is drawn wider than the
    // stone for its rim to darken the wheel round the stone's foot.)
    stoneShadow.fadeHeight = 2.8f;
    stoneShadow.strength = 0.55f;
    stoneShadow.spread = 1.7f;
    ContactShadow& stoneShadowCore = AddContactShadow(grinder, "StoneShadowCore", spawn, 1.35f);
    stoneShadowCore.fadeHeight = 1.f;
    stoneShadowCore.strength = 0.6f;
    stoneShadowCore.spread = 1.3f;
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
