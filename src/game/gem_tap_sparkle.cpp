/*
 * A handle of 0 stands for not subscribed, so creation joins the press event once and destruction
 * leaves only what was joined.
 */
#include "game/gem_tap_sparkle.h"

#include "game/game_controller.h"
#include "game/object_clicker.h"
#include "platform/engine/engine.h"

using namespace platform;

void GemTapSparkle::OnCreate() {
    if (_subscription == 0) _subscription = ObjectClicker::SubscribeMouseDown([this](SceneObject* go) { OnPressed(go); });
}

GemTapSparkle::~GemTapSparkle() {
    if (_subscription != 0) ObjectClicker::UnsubscribeMouseDown(_subscription);
}

void GemTapSparkle::OnPressed(SceneObject* go) {
    // The event reports presses on other objects too, so those are dropped before the tap counts.
    if (go != &Object() || !IsLive()) return;
    ++_taps;
    if (sparkle) {
        sparkle->Object().Show();
        sparkle->Play();
    }
    GameController* gc = GameController::Instance.Get();
    if (gc && gc->VibroEnabled()) Runtime().GetDevice().Vibrate();
}
