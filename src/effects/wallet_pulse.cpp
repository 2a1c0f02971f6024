/*
 * Turns landed coins into a throb: each kick adds energy, and each frame drains some and resizes
 * the widgets. Sizes are always computed from those remembered at the start, so repeated scaling
 * never drifts.
 */
#include "effects/wallet_pulse.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene_object.h"

using namespace platform;

void WalletPulse::OnStart() {
    _rest.clear();
    auto remember = [this](SceneObject& o, bool own) {
        UiRect* r = o.GetComponent<UiRect>();
        UiLabel* l = o.GetComponent<UiLabel>();
        if (!r && !l) return;
        // Children move out from the middle as the wallet grows; the wallet keeps its place.
        _rest.push_back({r, r ? r->size : Vector2{}, r && !own ? r->offset : Vector2{}, l, l ? l->fontSize : 0.f});
    };
    remember(Object(), true);
    for (auto& child : Object().Children()) remember(*child, false);
}

void WalletPulse::Kick() {
    ++_kicks;
    _energy = std::min(_energy + 0.6f, 1.f);
}

void WalletPulse::Apply(float k) {
    for (std::size_t i = 0; i < _rest.size(); ++i) {
        Rest& r = _rest[i];
        if (r.rect) {
            r.rect->size = r.size * k;
            // The wallet's own offset was stored as zero; writing it back would move the wallet.
            if (i > 0) r.rect->offset = r.offset * k;
        }
        if (r.label) r.label->fontSize = r.fontSize * k;
    }
}

void WalletPulse::OnFrame() {
    if (_energy <= 0) return;
    float dt = Runtime().GetTime().FrameDuration();
    // At 9 per second a 0.02 second frame takes 18%, so 0.6 becomes 0.491. The small constant
    // brings the energy to exactly zero, and that last frame applies the rest size.
    _energy = std::max(0.f, _energy * (1.f - std::min(1.f, settlePerSecond * dt)) - 1e-3f);
    Apply(1.f + swell * _energy);
}
