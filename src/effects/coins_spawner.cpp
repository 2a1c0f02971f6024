/*
 * Runs the payout as a chain: the start seeds the random stream and launches the fireworks
 * routine, which spawns the heap, which starts the flight routine. Spawning fills a cache of
 * animator references that the flights and the per-frame spin share. Coins destroy themselves on
 * landing, so both check each reference before using it.
 */
#include "effects/coins_spawner.h"

#include "effects/coin_animation_events.h"
#include "platform/engine/engine.h"

using namespace platform;

namespace {

// One well-mixed 32-bit value from the game's seed and the level's load, so
// every level's heap differs and a seeded game always shows the same ones.
std::uint32_t CoinSeed(std::uint32_t gameSeed, int load) {
    // Seed in the high half, load count in the low half: no two pairs start from the same value.
    // The steps below are SplitMix64's mixing.
    std::uint64_t z = (static_cast<std::uint64_t>(gameSeed) << 32 | static_cast<std::uint32_t>(load)) ^ 0xC0135EEDULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) & 0xFFFFFFFFu);
}

}  // namespace

void CoinsSpawner::OnStart() {
    _random.Seed(CoinSeed(Runtime().Seed(), Runtime().SceneLoadCount()));
    if (fireworksPS) fireworksPS->Object().Hide();
    StartRoutine(ShowFireworks());
}

Routine CoinsSpawner::ShowFireworks() {
    if (fireworksPS) {
        fireworksPS->Object().Show();
        fireworksPS->Play();
    }
    co_await WaitSeconds{0.25f};
    SpawnCoins();
}

void CoinsSpawner::SpawnCoins() {
    if (coinTemplate && spawnObject) {
        for (int i = 0; i < coinsCount; ++i) {
            SceneObject& coin = coinTemplate->Clone(spawnObject);
            coin.Show();  // the template waits inactive
            // Draws run in a fixed order (size, three tilts, x, y); reordering them changes the
            // heap a given seed shows.
            float s = Draw(scaleRange);
            coin.SetLocalScale({s, s, s});
            float ax = Draw(rotationRange), ay = Draw(rotationRange), az = Draw(rotationRange);
            coin.SetLocalEulerAngles({ax, ay, az});
            float x = Draw(xRange), y = Draw(yRange);
            // The offset goes on the child, not the root, so the flight's start event can clear it
            // by zeroing the child.
            if (SceneObject* visible = coin.FindChild("Coin")) visible->SetLocalPosition({x, y, 0});
            if (auto* events = coin.GetComponent<CoinAnimationEvents>()) events->spawner = this;
            _coinsCache.emplace_back(coin.GetComponent<Animator>());
        }
    }
    StartRoutine(MoveCoin());
}

Routine CoinsSpawner::MoveCoin() {
    co_await WaitSeconds{_startFlightDelay};
    for (std::size_t i = 0; i <= _coinsCache.size(); ++i) {
        // The wait comes before each trigger: with the default delays the first coin is asked to
        // fly about 0.76 seconds after spawning.
        co_await WaitSeconds{flightDelay};
        if (i < _coinsCache.size())
            if (Animator* a = _coinsCache[i].Get()) a->SetTrigger("Fly");
    }
}

void CoinsSpawner::OnFrame() {
    float degrees = kSpinDegreesPerSecond * Runtime().GetTime().FrameDuration();
    for (const Ref<Animator>& entry : _coinsCache) {
        Animator* a = entry.Get();
        if (!a || a->Object().IsDestroyed()) continue;  // its flight is over
        SceneObject& coin = a->Object();
        // The coin's own y axis, taken to world space, so a tilted coin spins about its tilted
        // axis.
        coin.Rotate(coin.TransformDirection({0, 1, 0}), degrees, Space::World);
    }
}
