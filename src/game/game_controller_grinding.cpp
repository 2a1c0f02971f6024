// Grinding: the stone is turned by dragging, lowered onto the grinder by the
// grind button or a released drag, cut by one horizontal plane just above
// the grinder table and judged after every cut. The contact detector
// (SharpCollisions) and the cutter (MeshCut) do the physics and geometry;
// this file only decides when to cut and what a cut means for the level.
#include <cmath>
#include <sstream>

#include "game/game_controller.h"
#include "game/sharp_collisions.h"
#include "keys/preference_keys.h"
#include "meshcut/mesh_cut.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/system/log.h"
#include "statistics/statistic.h"

using namespace platform;

namespace {

float MeasureOf(SceneObject* o) {
    auto* mc = o ? o->GetComponent<MeshComponent>() : nullptr;
    return mc && mc->mesh ? mc->mesh->BoundsMeasure() : 0.f;
}

std::string Number(float v) {
    std::ostringstream s;
    s.precision(7);
    s << v;
    return s.str();
}

}  // namespace

void GameController::HandleStoneRotation() {
    if (!MoveToGrinder && _rotationAllowed) {
        RotateObject();
        return;
    }
    // While turning is off the last position follows the finger: a hold that
    // turning takes up later (the grind button still held when the stone
    // starts to rise) then starts where the finger is, instead of turning
    // the stone in one jump by its distance from some old position.
    Vector2 pointer = Runtime().GetInput().PointerPosition();
    _prevMousePos = {pointer.x, pointer.y, 0};
    if (rotationChanged) MoveToGrinder = true;
}

void GameController::RotateObject() {
    Input& input = Runtime().GetInput();
    Vector2 pointer = input.PointerPosition();
    Vector3 position{pointer.x, pointer.y, 0};
    if (input.PointerDown()) _prevMousePos = position;

    // A drag on the shop screen is the shop's: the stone behind it stays put.
    if (input.PointerHeld() && shopOpened) _prevMousePos = position;
    if (input.PointerHeld() && !shopOpened) {
        Vector3 d = _prevMousePos - position;
        Vector2 screen = Runtime().ScreenSize();
        // Which half of the screen the finger is in decides the sense, so the
        // stone follows the finger round the centre like a dial.
        int halfHeight = static_cast<int>(screen.y) / 2;
        int halfWidth = static_cast<int>(screen.x) / 2;
        float sY = pointer.y > static_cast<float>(halfHeight) ? -1.f : 1.f;
        float sX = pointer.x > static_cast<float>(halfWidth) ? 1.f : -1.f;
        float angle = std::fabs(d.x) > std::fabs(d.y) ? d.x * rotateSpeed * sY : d.y * rotateSpeed * sX;
        if (_transform) _transform->Rotate({0, 0, 1}, -angle, Space::World);
        _prevMousePos = position;
        rotationChanged = true;
    }

    if (input.PointerUp() && rotationChanged && !Runtime().IsPointerOverUi() && !shopOpened) MoveToGrinder = true;
}

void GameController::HandleStoneMovement() {
    if (!_transform || !_canMoveToGrinder) return;
    float dt = Runtime().GetTime().FrameDuration();
    Vector3 p = _transform->LocalPosition();

    if (MoveToGrinder) {
        if (SharpCollisions::HasCollision && SharpStonePS && !SharpStonePS->IsPlaying()) SharpStonePS->Play();
        float speed = movingStep;
        if (SharpCollisions::HasCollision)
            speed = _isReferenceCollision ? movingStep / (3.f * collisionSlowdown) : movingStep / collisionSlowdown;
        p.y -= speed * dt;
        _transform->SetLocalPosition(p);
    } else if (p.y < _initialStonePosY) {
        HoldCamera();
        if (SharpStonePS) SharpStonePS->Stop();
        p.y += movingStep * dt;
        _transform->SetLocalPosition(p);
        _moveUp = true;
        CheckIntersection();
    } else {
        _moveUp = false;
    }
}

void GameController::CheckIntersection() {
    if (SharpCollisions::HasCollision) SharpStone();
    SharpCollisions::HasCollision = false;
}

void GameController::ContactFeedback() {
    if (SharpCollisions::HasCollision) {
        if (_vibroEnabled) Runtime().GetDevice().Vibrate();
        if (sparksAnimator) {
            SceneObject& o = sparksAnimator->Object();
            bool wasHidden = !o.ActiveSelf();
            o.Show();
            // Entered once per contact, not restarted by every physics step.
            if (wasHidden || sparksAnimator->CurrentState() != "Grinding_Anim") sparksAnimator->Play("Grinding_Anim");
        }
    } else {
        if (sparksAnimator) sparksAnimator->Object().Hide();
        if (sparksPS) sparksPS->Object().Hide();
    }
}

// The camera rig shakes while the shape touches the reference and holds
// still once it lets go.
void GameController::SetReferenceContact(bool touching) {
    if (cameraAnimator) {
        cameraAnimator->ResetTrigger(touching ? "Hold" : "Shake");
        cameraAnimator->SetTrigger(touching ? "Shake" : "Hold");
    }
    _isReferenceCollision = touching;
}

void GameController::OnReferenceCollision() { SetReferenceContact(true); }

void GameController::HoldCamera() { SetReferenceContact(false); }

void GameController::SharpStone() {
    if (!tableWrapper) {
        DebugWarning("GameController: tableWrapper is not set; nothing is cut");
        return;
    }
    Vector3 anchor = tableWrapper->LocalPosition() + Vector3{0, 0.85f, 0};
    Vector3 normal{0, 1, 0};

    // All three are cut before anything is judged.
    SceneObject* cut = stone ? MeshCut::Cut(stone, anchor, normal) : nullptr;
    if (stoneReference) MeshCut::Cut(stoneReference, anchor, normal);
    if (stoneReferenceInside) MeshCut::Cut(stoneReferenceInside, anchor, normal);
    if (!cut) return;

    // A fresh collider on the new mesh; the old one stops counting at once.
    if (auto* old = cut->GetComponent<MeshCollider>()) Runtime().Destroy(*old);
    cut->AddComponent<MeshCollider>();

    float newVolume = MeasureOf(cut);
    DebugLog("GRIND newVolume stone " + Number(newVolume));
    float clearVolume = MeasureOf(stoneReference);
    DebugLog("GRIND newVolume clear stone " + Number(clearVolume));

    // Failure is judged first: a cut that ruins the gem fails even when it
    // also makes the stone small enough.
    if (const float* fail = GemEntry(volumeDiffFailPercentageList, CurGemIndex); fail && clearVolume <= *fail) {
        if (grindButton) grindButton->Hide();
        if (FailScreenGO) FailScreenGO->Show();
        Statistics::Statistic::SendEvent(Statistic::GroupFails,
                                         Statistics::EventDict{{Statistic::GemFail, Runtime().Prefs().GetInt(keys::CurGem)}});
        return;
    }
    if (const float* success = GemEntry(volumeDiffPercentageList, CurGemIndex); success && newVolume <= *success) {
        if (polishButton) {
            polishButton->Object().Show();
            if (auto* anim = polishButton->Object().GetComponent<Animator>()) anim->SetTrigger("Pulse");
        }
        if (grindButton) grindButton->Hide();
        HoldCamera();
        for (UiTextOutline* o : _polishOutline)
            if (o) o->effectColor = buttonActiveOutline;
        CheckCutQuality(newVolume);
    }
}

void GameController::CheckCutQuality(float newVolume) {
    float q;
    if (_refStoneVolume > newVolume)
        q = 100.f - std::fabs(_refStoneVolume - newVolume) * 100.f / _refStoneVolume;
    else
        q = 100.f - static_cast<float>(Runtime().GetRandom().Range(1, 6));  // 1 to 5
    _cutQualityValue = q / 100.f;
}

void GameController::RemoveParticles() { SharpCollisions::HasCollision = false; }
