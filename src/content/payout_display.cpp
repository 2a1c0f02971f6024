#include "content/payout_display.h"

#include <algorithm>
#include <cmath>

#include "content/coin_model.h"
#include "content/particle_kit.h"
#include "content/set_dressing.h"
#include "content/ui/ui_kit.h"
#include "effects/coin_release.h"
#include "effects/coins_spawner.h"
#include "effects/wallet_pulse.h"
#include "game/gem_tap_sparkle.h"
#include "game/object_clicker.h"
#include "game/rotator.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/particles.h"
#include "sound/sound_names.h"

namespace content {

using namespace platform;

namespace {

constexpr float kTiltDegrees = 26.f;

// The sell step shows the polished gem as the reward: as large as the room
// between the wipeable surfaces and the quality card allows on this screen,
// tilted so its table and crown face the eye, standing in its heap of
// coins with the halo behind it and a soft shadow on the floor beneath.
// Laid out every frame from where those widgets are now, so any screen
// shape and lens gets the same picture. Only where things are drawn moves:
// the heap, its coins and their flights are the payout's own.
class SellGemStage final : public Component {
public:
    const char* TypeName() const override { return "SellGemStage"; }
    ContactShadow* shadow = nullptr;
    void OnFrame() override { Place(); }

private:
    SceneObject* Lookup(SceneObject*& cached, const char* name) {
        if (!cached) cached = Runtime().Find(name);
        return cached;
    }
    // The band's top: under the lowest of the surfaces, in window pixels (y up).
    float BandTop(const Camera& cam, Vector2 screen) {
        float top = screen.y * 0.65f;
        SceneObject* surfaces[] = {Lookup(card_, "GemCard"), Lookup(plaque_, "HallmarkPlaque")};
        for (SceneObject* s : surfaces) {
            auto* box = s ? s->GetComponent<BoxCollider2D>() : nullptr;
            if (!box || !s->ActiveInHierarchy()) continue;
            Bounds2D b = WorldBounds(*box);
            top = std::min(top, cam.WorldToScreenPoint({b.min.x, b.min.y, s->Position().z}, screen).y);
        }
        return top;
    }
    void Place();

    SceneObject *card_ = nullptr, *plaque_ = nullptr, *quality_ = nullptr, *heap_ = nullptr, *fireworks_ = nullptr,
                *halo_ = nullptr;
};

void SellGemStage::Place() {
    Camera* cam = Runtime().MainCamera();
    const Vector2 screen = Runtime().ScreenSize();
    SceneObject* copy = nullptr;
    for (const auto& child : Object().Children())
        if (auto* mc = child->GetComponent<MeshComponent>(); mc && mc->mesh) copy = child.get();
    if (!cam || !copy || screen.x <= 0 || screen.y <= 0) return;
    // Its inner part (the core grinding spared) would show through the
    // polished stone as a second, darker gem.
    if (SceneObject* inner = copy->Child(0))
        if (auto* r = inner->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    float bottom = screen.y * 0.35f;
    if (SceneObject* q = Lookup(quality_, "Quality"); q && q->ActiveInHierarchy()) {
        ScreenRect r = UiSystem::RectOf(*q, screen);
        bottom = r.y + r.height;
    }
    const float margin = screen.y * 0.012f;
    const float top = BandTop(*cam, screen) - margin;
    bottom += margin;
    const float band = std::max(top - bottom, screen.y * 0.08f);

    // World units per pixel on the gem's plane (z = 0), `depth` ahead of the eye.
    const Vector3 eye = cam->Object().Position();
    const float depth = std::max(std::fabs(eye.z), 1.f);
    const float halfFov = cam->VerticalFieldOfView(screen.x / screen.y) * 0.5f * 3.14159265f / 180.f;
    const float perPixel = 2.f * depth * std::tan(halfFov) / screen.y;

    // The gem's reach up and down the screen as it spins, tilted: each
    // vertex sweeps a circle about the axis, seen as an ellipse.
    const Vector3 eyeAngles = cam->Object().LocalEulerAngles();
    const float view = (kTiltDegrees + eyeAngles.x) * 3.14159265f / 180.f;
    const Mesh& mesh = *copy->GetComponent<MeshComponent>()->mesh;
    float up = -1e9f, down = 1e9f, radius = 0;
    for (const Vector3& p : mesh.Positions()) {
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        up = std::max(up, p.y * std::cos(view) + r * std::sin(view));
        down = std::min(down, p.y * std::cos(view) - r * std::sin(view));
        radius = std::max(radius, r);
    }
    if (radius <= 0 || up <= down) return;
    const float gemPixels = band * 0.88f;
    const float own = std::max(copy->LocalScale().x, 1e-3f);
    const float scale = std::min(gemPixels * perPixel / (up - down), screen.x * 0.62f * perPixel / (2 * radius));
    Object().SetLocalScale(Vector3::One() * (scale / own));

    // The gem's middle at the upper part of the band, across the screen's middle.
    auto onPlane = [&](float x, float y, float z) {
        Ray ray = cam->ScreenPointToRay({x, y}, screen);
        float t = std::fabs(ray.direction.z) > 1e-5f ? (z - ray.origin.z) / ray.direction.z : depth;
        return ray.At(t);
    };
    const float centreY = top - gemPixels * 0.5f;
    const float axisY = centreY - (up + down) * 0.5f * scale / perPixel;
    const Vector3 offset = Object().Rotation() * (copy->LocalPosition() * (scale / own));
    Object().SetPosition(onPlane(screen.x * 0.5f, axisY, 0) - offset);

    // The heap round the gem's foot, just behind it, its coins the gem's size.
    const float foot = centreY - gemPixels * 0.52f;
    const float coins = std::clamp(scale / 1.6f, 0.7f, 1.4f);
    if (SceneObject* heap = Lookup(heap_, "CoinHeap")) {
        heap->SetPosition(onPlane(screen.x * 0.5f, foot, 0.1f));
        heap->SetLocalScale(Vector3::One() * coins);
    }
    if (SceneObject* fx = Lookup(fireworks_, "FireworksPS")) fx->SetPosition(onPlane(screen.x * 0.5f, centreY, -1.8f));
    // The halo frames the gem, as wide as it whatever the screen.
    if (SceneObject* halo = Lookup(halo_, "Halo")) {
        halo->SetPosition(onPlane(screen.x * 0.5f, centreY, 1.6f));
        if (auto* glow = halo->GetComponent<ParticleEffect>()) glow->size = radius * scale * 1.45f;
    }
    if (shadow) shadow->gapBelow = 0.3f * coins;
}

// Seconds a coin takes from the heap to the wallet: short, so that coins
// released at TAKE land while the balance counts up (about ten frames) and
// the last is in before the next level loads (0.35 s after the count).
constexpr float kFlightSeconds = 0.12f;
}  // namespace

SceneObject& AddPayoutCoins(Scene& scene, GameController& gc, const CoinTunables& coins, SceneObject& wallet) {
    SceneObject& payout = scene.CreateObject("Payout");
    // The heap lies in front of the gem, at its foot, just clear of the bars.
    SceneObject& heap = payout.AddChild("CoinHeap");
    heap.SetLocalPosition({-0.05f, 3.0f, -2.2f});

    auto& fx = Burst(payout, "FireworksPS", ParticleKind::Fireworks, palette::Gold, Color::Hex(0xfff3b0),
                     {.count = 90, .speed = 3.2f, .gravity = 2.5f, .lifetime = 1.1f, .size = 0.07f});
    // Both are children of the payout, so the fireworks sit 0.45 above the heap's origin and 0.2
    // further along z.
    fx.Object().SetLocalPosition({-0.05f, 3.45f, -2.0f});

    SceneObject& templates = payout.AddChild("CoinTemplates");
    SceneObject& coin = CoinTemplate(templates, &wallet, kFlightSeconds);

    auto& spawner = payout.AddComponent<CoinsSpawner>();
    spawner.spawnObject = &heap;
    spawner.coinTemplate = &coin;
    spawner.fireworksPS = &fx;
    spawner.coinsCount = coins.count;
    spawner.scaleRange = {coins.scale.min, coins.scale.max};
    spawner.rotationRange = {coins.rotation.min, coins.rotation.max};
    spawner.xRange = {coins.x.min, coins.x.max};
    spawner.yRange = {coins.y.min, coins.y.max};

    auto& pulse = wallet.AddComponent<WalletPulse>();
    // Both handlers capture references, so the wallet's WalletPulse has to live for as long as the
    // spawner can still report a coin.
    spawner.CoinLanded().Join([&pulse] { pulse.Kick(); });
    spawner.CoinLanded().Join([&spawner] { spawner.Runtime().GetAudio().Play(sounds::kCoin); });
    gc.sellObjects.push_back(&payout);
    return payout;
}

void AddCoinRelease(SceneObject& payout, GameController& gc) {
    auto* spawner = payout.GetComponent<CoinsSpawner>();
    if (!spawner || !spawner->coinTemplate || !gc.takeCashButton) return;
    // The heap forms at the sell step and every coin's flight is asked for at
    // once; the coins' animators are off, so each flight waits for TAKE.
    spawner->SetStartFlightDelay(0);
    if (auto* anim = spawner->coinTemplate->GetComponent<Animator>()) anim->SetEnabled(false);
    SceneObject& gate = payout.AddChild("CoinRelease");
    auto& release = gate.AddComponent<CoinRelease>();
    release.heap = spawner->spawnObject;
    gate.Hide();
    gc.takeCashButton->Clicked().Join([&release] { release.Open(); });
}

void AddSellGemTouch(GameController& gc) {
    SceneObject* stand = gc.refStoneSellSpawn;
    if (!stand) return;
    // Its table and crown towards the eye; the drag and the spin turn it
    // about its own axis.
    stand->SetLocalEulerAngles({-kTiltDegrees, 0, 0});
    // The polished stone shows its far side through its near one.
    if (gc.grayStoneMaterial) gc.grayStoneMaterial->SetFloat("_FarSide", 1);
    auto& stage = stand->AddComponent<SellGemStage>();
    for (SceneObject* o : gc.sellObjects)
        if (o && o->Name() == "Payout") {
            ContactShadow& shadow = AddContactShadow(*o, "GemShadow", *stand, 0);
            shadow.strength = 0.45f;
            shadow.spread = 1.1f;
            shadow.fadeHeight = 3.f;
            stage.shadow = &shadow;
        }
    // The gem copy carries no collider of its own; a box round it is what a tap meets.
    auto& box = stand->AddComponent<BoxCollider>();
    box.center = {0, -0.05f, 0};
    box.size = {1.3f, 0.8f, 1.3f};
    stand->AddComponent<Rotator>();
    stand->AddComponent<ObjectClicker>();

    auto& sparkle = Burst(*stand, "TapSparkle", ParticleKind::Sparkle, Color::White(), palette::Gold,
                          {.count = 28, .speed = 1.6f, .gravity = 0.3f, .lifetime = 0.7f, .size = 0.09f});
    sparkle.Object().SetLocalPosition({0, 0.1f, -0.5f});
    stand->AddComponent<GemTapSparkle>().sparkle = &sparkle;
}

}  // namespace content
