/*
 * Converts between world space and screen pixels for a perspective camera posed by its object's
 * position and rotation. Drawing goes through the view and projection matrices, while picking
 * builds a ray from the same vertical field of view and aspect, so the two must change together.
 * The forms without a size take it from the engine.
 */
#include "platform/engine/scene/camera.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene_object.h"

namespace platform {

Matrix4 Camera::ViewMatrix() const {
    const SceneObject& o = Object();
    // Rigid part only: a scaled camera rig must not distort the view.
    return Matrix4::TRS(o.Position(), o.Rotation(), {1, 1, 1}).Inverse();
}

// The half width at distance 1 divided by the aspect gives the half height: 90 degrees at aspect 2
// is tan 45 = 1, then 2 * atan(0.5), about 53.1 degrees.
float Camera::VerticalFieldOfView(float aspect) const {
    if (horizontalFieldOfView <= 0 || aspect <= 0) return fieldOfView;
    constexpr float kDegToRad = 3.14159265358979f / 180.f;
    float tanHalfWidth = std::tan(horizontalFieldOfView * 0.5f * kDegToRad);
    return 2.f * std::atan(tanHalfWidth / aspect) / kDegToRad;
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    return Matrix4::Perspective(VerticalFieldOfView(aspect), aspect, nearPlane, farPlane);
}

Matrix4 Camera::ViewProjection(Vector2 size) const {
    float aspect = size.y > 0 ? size.x / size.y : 1.f;
    return ProjectionMatrix(aspect) * ViewMatrix();
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s, Vector2 size) const {
    Ray r = ScreenPointToRay({s.x, s.y}, size);
    // Distance along the view axis, not along the ray.
    Vector3 forward = Object().Rotation() * Vector3::Forward();
    float cosAngle = Vector3::Dot(r.direction, forward);
    // The ray is longer than its depth when it leaves the axis: depth 10 at a cosine of 0.5 needs
    // 20 units. The check avoids dividing by almost zero.
    float along = cosAngle > 1e-6f ? s.z / cosAngle : s.z;
    // Measured from the camera itself: the ray starts on the near plane.
    return Object().Position() + r.direction * along;
}

Vector3 Camera::WorldToScreenPoint(Vector3 w, Vector2 size) const {
    Vector3 camSpace = ViewMatrix().MultiplyPoint3x4(w);
    Vector3 ndc = ViewProjection(size).MultiplyPoint(w);
    // Depth comes from camera space, so it is in world units and negative behind the camera.
    return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, camSpace.z};
}

Ray Camera::ScreenPointToRay(Vector2 s, Vector2 size) const {
    float aspect = size.y > 0 ? size.x / size.y : 1.f;
    float tanHalf = std::tan(VerticalFieldOfView(aspect) * 3.14159265358979f / 360.f);
    // Maps pixels to -1..1 across the screen: x = 600 of 800 gives 0.5.
    float nx = size.x > 0 ? (s.x / size.x) * 2.f - 1.f : 0.f;
    float ny = size.y > 0 ? (s.y / size.y) * 2.f - 1.f : 0.f;
    Vector3 dirCam{nx * tanHalf * aspect, ny * tanHalf, 1.f};
    Quaternion rot = Object().Rotation();
    Vector3 dir = (rot * dirCam).Normalized();
    // Dividing by the cosine puts every origin on the flat near plane, not on a sphere round the
    // camera.
    Vector3 origin = Object().Position() + dir * (nearPlane / Vector3::Dot(dir, rot * Vector3::Forward()));
    return {origin, dir};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ScreenToWorldPoint(s, Runtime().ScreenSize()); }
Ray Camera::ScreenPointToRay(Vector2 s) const { return ScreenPointToRay(s, Runtime().ScreenSize()); }

}  // namespace platform
