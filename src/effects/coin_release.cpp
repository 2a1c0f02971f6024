#include "effects/coin_release.h"

#include <vector>

#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/lifetime.h"

using namespace platform;

void CoinRelease::Open() {
    if (_opened) return;
    _opened = true;
    Object().Show();
    // Started here rather than at the object's start, a frame later: the
    // first coin's animator runs in this very frame.
    StartRoutine(Release());
}

Routine CoinRelease::Release() {
    if (!heap) co_return;
    // The heap as it stands at the press; a coin made later (none is, once
    // TAKE can be pressed) would stay on it.
    std::vector<Ref<Animator>> coins;
    for (auto& coin : heap->Children())
        if (auto* a = coin->GetComponent<Animator>()) coins.emplace_back(a);
    for (const Ref<Animator>& a : coins) {
        if (Animator* anim = a.Get()) {
            anim->SetEnabled(true);
            ++_released;
        }
        co_await WaitSeconds{interval};
    }
}
