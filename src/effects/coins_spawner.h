// The payout's coins: fireworks go off, a quarter of a second later a heap of
// coins appears (each with its own size, tilt and offset, all spinning), and
// after a pause they fly off one after another. The spawner runs its show
// once, when its object first becomes active; the coins' own animation
// carries them to the wallet and removes them (CoinAnimationEvents).
//
// Sizes, tilts and offsets come from a random stream of the spawner's own,
// seeded from the game's seed: the coins never move a gameplay draw.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/lifetime.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/routine.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/random.h"

class CoinsSpawner final : public platform::Component {
public:
    struct CoinCustomRange {
        float min = 0, max = 0;  // closed range
    };

    const char* TypeName() const override { return "CoinsSpawner"; }
    void OnStart() override;
    void OnFrame() override;

    platform::SceneObject* spawnObject = nullptr;    // parent of the coins
    platform::SceneObject* coinTemplate = nullptr;   // root with an animator, child "Coin"
    platform::ParticleEffect* fireworksPS = nullptr;
    int coinsCount = 0;
    CoinCustomRange scaleRange{1, 1};
    CoinCustomRange rotationRange{0, 0};  // degrees, for each of x, y and z
    CoinCustomRange xRange{0, 0}, yRange{0, 0};
    float flightDelay = 0.01f;
    static constexpr float kSpinDegreesPerSecond = 500.f;

    // Raised once for every coin that reaches the wallet (the wallet's pulse,
    // the clink of a coin); the coins themselves raise it.
    platform::EventSink<> CoinLanded() { return _coinLanded.Sink(); }

    platform::Routine ShowFireworks();
    void SpawnCoins();

    const std::vector<platform::Ref<platform::Animator>>& CoinsCache() const { return _coinsCache; }
    float StartFlightDelay() const { return _startFlightDelay; }
    void SetStartFlightDelay(float seconds) { _startFlightDelay = seconds; }  // scene data

private:
    platform::Routine MoveCoin();
    float Draw(CoinCustomRange r) { return _random.Range(r.min, r.max); }

    friend class CoinAnimationEvents;  // raises _coinLanded as its coin arrives
    platform::Event<> _coinLanded;
    std::vector<platform::Ref<platform::Animator>> _coinsCache;
    float _startFlightDelay = 0.75f;
    platform::Random _random;
};
