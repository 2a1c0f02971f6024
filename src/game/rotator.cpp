/*
 * Turns the pointer's movement since the previous held frame into a rotation about the object's
 * own y axis.
 */
#include "game/rotator.h"

#include <cmath>

#include "platform/engine/engine.h"

using namespace platform;

Rotator::Rotator() {
    float width = Engine::HasCurrent() ? Engine::Current().ScreenSize().x : 540.f;
    rotateSpeed = 180.f / (width > 0 ? width : 540.f);
}

void Rotator::OnFrame() {
    Engine& engine = Runtime();
    Input& input = engine.GetInput();
    Vector2 pointer = input.PointerPosition();
    Vector3 position{pointer.x, pointer.y, 0};
    // Without this, a new press would turn the object by the distance from the last release point.
    if (input.PointerDown()) _prevMousePos = position;
    if (!input.PointerHeld()) return;
    Vector3 d = _prevMousePos - position;
    Vector2 screen = engine.ScreenSize();
    int halfHeight = static_cast<int>(screen.y) / 2;
    int halfWidth = static_cast<int>(screen.x) / 2;
    float sY = pointer.y > static_cast<float>(halfHeight) ? -1.f : 1.f;
    float sX = pointer.x > static_cast<float>(halfWidth) ? 1.f : -1.f;
    // Only the larger axis counts: 30 pixels right in the lower half at 1/3 degree per pixel gives
    // -10 degrees.
    float angle = std::fabs(d.x) > std::fabs(d.y) ? d.x * rotateSpeed * sY : d.y * rotateSpeed * sX;
    Object().Rotate({0, 1, 0}, angle, Space::Self);
    _prevMousePos = position;
}
