#include "coin_animation_events.h"

#include "coins_spawner.h"
#include "platform/engine.h"

using namespace platform;

void CoinAnimationEvents::OnStart() { _childTransform = Object().FindChild("Coin"); }

bool CoinAnimationEvents::RunOperation(std::string_view name) {
    if (name == "OnFlightStart") OnFlightStart();
    else if (name == "OnFlightEnd") OnFlightEnd();
    else return false;
    return true;
}

void CoinAnimationEvents::OnFlightStart() {
    if (_childTransform) _childTransform->SetLocalPosition({0, 0, 0});
}

void CoinAnimationEvents::OnFlightEnd() {
    if (Object().IsDestroyed()) return;
    if (CoinsSpawner* s = spawner.Get(); s && s->IsLive()) s->CoinLanded();
    Runtime().Destroy(Object());
}
