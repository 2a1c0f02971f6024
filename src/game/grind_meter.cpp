/*
 * Compares the current bounds measures of stone and gem with the ones stored at the start, and
 * turns them into a bar value and a danger flag. The first frame with both objects stores those
 * measures and the spark colors before Measure runs, as Measure scales by the former and restores
 * the latter.
 */
#include "game/grind_meter.h"

#include <algorithm>

#include "game/game_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/mesh_renderer.h"

using namespace platform;

namespace {
float MeasureOf(SceneObject* o) {
    auto* mc = o ? o->GetComponent<MeshComponent>() : nullptr;
    return mc && mc->mesh ? mc->mesh->BoundsMeasure() : 0.f;
}
}  // namespace

void GrindMeter::OnFrame() {
    if (!controller || !controller->stone || !controller->stoneReference) return;
    if (!_started) {
        _started = true;
        _stoneStart = MeasureOf(controller->stone);
        _gemStart = _gemLast = MeasureOf(controller->stoneReference);
        if (sparks) _sparks1 = sparks->color, _sparks2 = sparks->color2;
    }
    if (!controller->CanMoveToGrinder()) return;  // grinding is over; the bar stays where it was
    Measure();
}

void GrindMeter::Measure() {
    const int g = GameController::CurGemIndex;
    const float* success = GemEntry(controller->volumeDiffPercentageList, g);
    const float* fail = GemEntry(controller->volumeDiffFailPercentageList, g);
    if (!success || !fail) return;
    // The stone's mesh goes when polishing begins; nothing to measure then.
    const float stone = MeasureOf(controller->stone);
    const float gem = MeasureOf(controller->stoneReference);
    if (stone <= 0) return;

    const float span = _stoneStart - *success;
    // From a start of 10 with a threshold of 6, a stone at 7 fills 0.75; the cap of 0.999 keeps 1
    // for a stone at or below the threshold.
    _filled = stone <= *success ? 1.f : span > 0 ? std::clamp((_stoneStart - stone) / span, 0.f, 0.999f) : 0.f;
    if (bar) bar->SetValue(_filled);

    if (gem < _gemLast) {
        _lastDrop = _gemLast - gem;
        _gemLast = gem;
    }
    const float room = gem - *fail;
    const bool touched = gem < _gemStart;
    // With a start of 10, a fail threshold of 6 and a share of 0.35, danger begins at 1.4 of room,
    // or sooner after a larger drop.
    const bool danger = touched && room > 0 && room <= std::max(_lastDrop, dangerShare * (_gemStart - *fail));
    // Only a change goes on, so sound and vibration come once per entry into danger.
    if (danger == _danger) return;
    _danger = danger;
    if (warning) warning->SetActive(danger);
    if (sparks) {
        sparks->color = danger ? dangerColor : _sparks1;
        sparks->color2 = danger ? dangerColor2 : _sparks2;
    }
    if (danger) {
        if (!warningSound.empty()) Runtime().GetAudio().Play(warningSound);
        if (controller->VibroEnabled()) Runtime().GetDevice().Vibrate();
    }
}
