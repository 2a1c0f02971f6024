#include "effects/coin_flight.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/ui/ui.h"

using namespace platform;

Vector3 CoinFlight::Destination() const {
    Engine& engine = Runtime();
    Camera* cam = engine.MainCamera();
    if (!cam) return Object().Position();
    Vector2 screen = engine.ScreenSize();
    Vector2 target{screen.x * 0.5f, screen.y * 0.95f};
    if (wallet) {
        // The wallet's coin icon when it has one, else the wallet itself.
        const SceneObject* mark = wallet->FindChild("Coin");
        target = UiSystem::RectOf(mark ? *mark : *wallet, screen).Center();
    }
    return cam->ScreenToWorldPoint(Vector3{target.x, target.y, arriveDistance}, screen);
}

void CoinFlight::Pose(float t, float duration) {
    SceneObject& coin = Object();
    if (!_started) {
        _started = true;
        // Set off from where the coin is seen: its visible child may still
        // carry the heap's offset, which the flight's start event removes.
        const SceneObject* visible = coin.FindChild("Coin");
        _from = visible ? visible->Position() : coin.Position();
        _to = Destination();
        _scale = coin.LocalScale();
        // Swing out sideways first, away from the middle, then up into the wallet.
        float side = _from.x >= _to.x ? 1.f : -1.f;
        _control = {_from.x + side * bulge, (_from.y + _to.y) * 0.5f, (_from.z + _to.z) * 0.5f};
    }
    float u = duration > 0 ? std::clamp(t / duration, 0.f, 1.f) : 1.f;
    float e = u * u * (1.5f - 0.5f * u);  // eases in, arrives at speed
    float a = 1 - e;
    coin.SetPosition(_from * (a * a) + _control * (2 * a * e) + _to * (e * e));
    coin.SetLocalScale(_scale * (1.f + (arriveScale - 1.f) * e));
}
