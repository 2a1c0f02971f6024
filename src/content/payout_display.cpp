#include "content/payout_display.h"

#include "content/coin_model.h"
#include "content/particle_kit.h"
#include "content/ui/ui_kit.h"
#include "effects/coin_release.h"
#include "effects/coins_spawner.h"
#include "effects/wallet_pulse.h"
#include "game/gem_tap_sparkle.h"
#include "game/object_clicker.h"
#include "game/rotator.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/particles.h"
#include "sound/sound_names.h"

namespace content {

using namespace platform;

namespace {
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
