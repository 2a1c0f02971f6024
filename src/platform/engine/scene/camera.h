// A perspective camera looking along its object's +z. Screen coordinates are
// pixels with the origin at the bottom-left corner and y up (windows report y
// down; the input layer converts). The renderer draws with exactly the
// matrices below, so picking matches what is on screen.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 At(float d) const { return origin + direction * d; }
};

class Camera final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "Camera"; }

    float fieldOfView = 40.f;  // vertical, degrees
    // Horizontal degrees; when above 0 it decides the lens instead of
    // fieldOfView, so the same width stays in view on every aspect.
    float horizontalFieldOfView = 0.f;
    float nearPlane = 0.3f;
    float farPlane = 1000.f;
    bool isMain = true;

    Matrix4 ViewMatrix() const;                                    // world -> camera
    float VerticalFieldOfView(float aspect) const;                 // degrees, for width / height `aspect`
    Matrix4 ProjectionMatrix(float aspect) const;
    Matrix4 ViewProjection(Vector2 screenSize) const;
    // (x, y) in pixels; z = distance in front of the camera along its view axis.
    Vector3 ScreenToWorldPoint(Vector3 screen, Vector2 screenSize) const;
    Vector3 WorldToScreenPoint(Vector3 world, Vector2 screenSize) const;  // z = depth
    Ray ScreenPointToRay(Vector2 screen, Vector2 screenSize) const;

    // Convenience forms using the engine's current screen size.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const;
};

}  // namespace platform
