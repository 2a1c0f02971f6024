/*
 * Casts a ray through the pointer on press, release and hold, and raises the matching event with
 * the object hit; a miss or a missing camera raises nothing.
 */
#include "game/object_clicker.h"

#include "platform/engine/engine.h"

using namespace platform;

SceneObject* ObjectClicker::ObjectUnderPointer() {
    Engine& engine = Runtime();
    Camera* cam = engine.MainCamera();
    if (!cam) return nullptr;
    RaycastHit hit;
    if (!engine.Raycast(cam->ScreenPointToRay(engine.GetInput().PointerPosition()), kRayLength, hit)) return nullptr;
    return hit.object;
}

void ObjectClicker::CheckMouseInput(bool isDown) {
    SceneObject* go = ObjectUnderPointer();
    if (!go) return;
    if (isDown) EmitOnObjectMouseDown(go);
    else EmitOnObjectMouseUp(go);
}

void ObjectClicker::OnFrame() {
    Input& input = Runtime().GetInput();
    // When a press and a release fall in one frame, only the press is reported here.
    if (input.PointerDown()) CheckMouseInput(true);
    else if (input.PointerUp()) CheckMouseInput(false);
    // In a press frame the held event follows the down event.
    if (input.PointerHeld())
        if (SceneObject* go = ObjectUnderPointer()) EmitOnObjectMouseButton(go);
}
