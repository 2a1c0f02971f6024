/*
 * Ties a coin's flight animation to its spawner: the animation calls the two operations by name,
 * the first centring the visible child and the second raising the spawner's landing event before
 * the coin is destroyed.
 */
#include "effects/coin_animation_events.h"

#include "effects/coins_spawner.h"
#include "platform/engine/engine.h"

using namespace platform;

void CoinAnimationEvents::OnStart() { _childTransform = Object().FindChild("Coin"); }

std::span<const NamedOperation> CoinAnimationEvents::Operations() const {
    // What the coin's flight animation calls at its start and its end.
    static constexpr NamedOperation kOperations[] = {
        Operation<&CoinAnimationEvents::OnFlightStart>("OnFlightStart"),
        Operation<&CoinAnimationEvents::OnFlightEnd>("OnFlightEnd"),
    };
    return kOperations;
}

void CoinAnimationEvents::OnFlightStart() {
    if (_childTransform) _childTransform->SetLocalPosition({0, 0, 0});
}

void CoinAnimationEvents::OnFlightEnd() {
    // Keeps an end event on an already destroyed coin from counting as another landing.
    if (Object().IsDestroyed()) return;
    if (CoinsSpawner* s = spawner.Get(); s && s->IsLive()) s->_coinLanded.Raise();
    Runtime().Destroy(Object());
}
