// Contacts are matched by scene object against the controller's stone and
// target shape; contacts with anything else only clear the flag on end.
#include "game/sharp_collisions.h"

#include "game/game_controller.h"
#include "platform/engine/scene/scene_object.h"

void SharpCollisions::OnStart() { HasCollision = false; }

void SharpCollisions::OnTriggerBegin(platform::Collider& other) {
    GameController* gc = GameController::Instance.Get();
    if (!gc) return;
    platform::SceneObject* o = &other.Object();
    if (o == gc->stone) {
        HasCollision = true;
    } else if (o == gc->stoneReference) {
        gc->OnReferenceCollision();
        GameController::MoveToGrinder = false;
        GameController::rotationChanged = false;
        HasCollision = false;
        gc->SharpStone();
    }
}

void SharpCollisions::OnTriggerStay(platform::Collider& other) {
    GameController* gc = GameController::Instance.Get();
    if (!gc || &other.Object() != gc->stoneReference) return;
    // Keeps the stone from being lowered again while the target shape is
    // still on the grinder, even with the grind button held.
    GameController::MoveToGrinder = false;
    GameController::rotationChanged = false;
    HasCollision = false;
}

void SharpCollisions::OnTriggerEnd(platform::Collider&) { HasCollision = false; }
