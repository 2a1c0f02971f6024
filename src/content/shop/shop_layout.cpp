// The shop's small layout behaviours: the cell grid, the preview fitted to
// its stage, the backdrop, the turn and the label shown in a widget's stead.
#include "content/shop/shop_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/ui/ui.h"

namespace content {

using platform::Vector2;
using platform::Vector3;

void CellGrid::Arrange() {
    const auto& children = Object().Children();
    const int n = static_cast<int>(children.size());
    if (n == 0 || columns <= 0) return;
    const int rows = (n + columns - 1) / columns;
    const float tall = cellHeight > 0 ? cellHeight : cell;
    // Cells shrink to fit the grid's own rectangle, so any count up to
    // eight fits whatever the panel was given.
    float k = 1.f;
    if (auto* own = Object().GetComponent<platform::UiRect>(); own && own->size.x > 0 && own->size.y > 0) {
        const float needW = static_cast<float>(columns) * cell + static_cast<float>(columns - 1) * gap;
        const float needH = static_cast<float>(rows) * tall + static_cast<float>(rows - 1) * gap;
        k = std::min({1.f, own->size.x / needW, own->size.y / needH});
    }
    const float w = cell * k, h = tall * k, spacing = gap * k;
    for (int i = 0; i < n; ++i) {
        auto* rect = children[static_cast<std::size_t>(i)]->GetComponent<platform::UiRect>();
        if (!rect) continue;
        const int row = i / columns, col = i % columns;
        // A short last row is centred too.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        rect->offset = {(static_cast<float>(col) - (static_cast<float>(inRow) - 1) * 0.5f) * (w + spacing),
                        ((static_cast<float>(rows) - 1) * 0.5f - static_cast<float>(row)) * (h + spacing)};
        rect->size = {w, h};
    }
}

namespace {

void MeasureInto(const platform::SceneObject& o, const platform::SceneObject& turntable, TurningExtent& e) {
    if (!o.ActiveSelf()) return;
    auto* mc = o.GetComponent<platform::MeshComponent>();
    auto* mr = o.GetComponent<platform::MeshRenderer>();
    if (mc && mc->mesh && mr && mr->Enabled()) {
        // The vertices themselves: a box round a round part claims room
        // the part never takes as it turns.
        const platform::Matrix4 toTurntable = turntable.WorldToLocal() * o.LocalToWorld();
        for (const Vector3& v : mc->mesh->Positions()) {
            const Vector3 p = toTurntable.MultiplyPoint3x4(v);
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            if (e.empty) {
                e = {p.y, p.y, r, false};
            } else {
                e.bottom = std::min(e.bottom, p.y);
                e.top = std::max(e.top, p.y);
                e.radius = std::max(e.radius, r);
            }
        }
    }
    for (const auto& child : o.Children()) MeasureInto(*child, turntable, e);
}

}  // namespace

TurningExtent MeasureTurning(const platform::SceneObject& turntable) {
    TurningExtent e;
    for (const auto& child : turntable.Children()) MeasureInto(*child, turntable, e);
    return e;
}

void StageAnchor::Place() {
    platform::Camera* cam = Runtime().MainCamera();
    if (!cam || !stage) return;
    const Vector2 screen = Runtime().ScreenSize();
    platform::ScreenRect r = platform::UiSystem::RectOf(*stage, screen);
    if (r.height <= 0 || r.width <= 0 || screen.y <= 0) return;
    if (turntable) {
        const TurningExtent now = MeasureTurning(*turntable);
        if (!now.empty && now.top > now.bottom) _last = now;
    }
    // The stage's share of the screen, in world units at that distance.
    const float halfFov = cam->VerticalFieldOfView(screen.x / screen.y) * 0.5f * 3.14159265f / 180.f;
    const float worldHeight = 2.f * distance * std::tan(halfFov) * (r.height / screen.y);
    const float worldWidth = worldHeight * r.width / r.height;
    const float modelHeight = std::max(_last.top - _last.bottom, 0.01f);
    const float modelWidth = std::max(2.f * _last.radius, 0.01f);
    // As it turns, its near side comes closer to the camera and looks
    // larger by distance / (distance - radius): the size that allows for
    // that, found in a few steps.
    const float flat = fill * std::min(worldHeight / modelHeight, worldWidth / modelWidth);
    float s = flat;
    for (int step = 0; step < 4; ++step) s = flat * std::max(distance - _last.radius * s, distance * 0.5f) / distance;
    platform::Ray ray = cam->ScreenPointToRay({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, screen);
    const Vector3 up = cam->Object().Rotation() * Vector3{0, 1, 0};
    const float middle = (_last.top + _last.bottom) * 0.5f;
    Object().SetPosition(ray.At(distance) - up * (middle * s));
    Object().SetLocalScale({s, s, s});
    // Both stand behind the model's axis, facing the camera, so the model
    // is always drawn over them.
    const platform::Quaternion facing = cam->Object().Rotation();
    const Vector3 back = cam->Object().Rotation() * Vector3{0, 0, 1};
    if (shadow) {
        const float w = std::max(2.f * _last.radius * 0.8f, modelHeight * 0.5f) * s;
        shadow->SetPosition(Object().Position() + up * (_last.bottom * s) + back * (_last.radius * s));
        shadow->SetRotation(facing);
        shadow->SetLocalScale({w, w * 0.2f, 1});
    }
    if (glow) {
        const float w = std::max(2.f * _last.radius, modelHeight) * s * 1.25f;
        glow->SetPosition(Object().Position() + up * (middle * s) + back * (_last.radius * s + 0.6f));
        glow->SetRotation(facing);
        glow->SetLocalScale({w, w, 1});
    }
    // Far enough back that no paper comes in front of the model before it
    // falls away: with the effects' narrow spread a paper flies towards the
    // camera at no more than a sixth of its speed, for at most its life of
    // about two seconds. Each side shoots up and outwards, away from the
    // model's middle.
    const Vector3 right = cam->Object().Rotation() * Vector3{1, 0, 0};
    for (std::size_t i = 0; i < confetti.size(); ++i) {
        const float side = i % 2 == 0 ? -1.f : 1.f;
        const Vector3 at = Object().Position() + up * (middle * s) + right * (side * _last.radius * s * 0.8f);
        confetti[i]->SetPosition(at + back * (_last.radius * s + 2.5f));
        if (auto* fx = confetti[i]->GetComponent<platform::ParticleEffect>())
            fx->direction = up + right * (side * 0.35f) + back * 0.45f;
    }
}

void CameraBackdrop::Place() {
    platform::Camera* cam = Runtime().MainCamera();
    const Vector2 screen = Runtime().ScreenSize();
    if (!cam || screen.y <= 0) return;
    platform::SceneObject& eye = cam->Object();
    Object().SetPosition(eye.Position() + eye.Rotation() * Vector3{0, 0, distance});
    Object().SetRotation(eye.Rotation());
    const float height =
        2.f * distance * std::tan(cam->VerticalFieldOfView(screen.x / screen.y) * 0.5f * 3.14159265f / 180.f) * 1.05f;
    const float width = height * screen.x / screen.y;
    Object().SetLocalScale({width * 1.05f / quadSize, height / quadSize, 1});
}

void PreviewSpin::OnFrame() {
    if (Runtime().GetInput().PointerHeld()) return;
    Object().Rotate({0, 1, 0}, degreesPerSecond * Runtime().GetTime().FrameDuration(), platform::Space::World);
}

void ShownWhileHidden::OnFrame() {
    if (watched && label) label->SetActive(!watched->ActiveSelf());
}

void Breathe::OnFrame() {
    const float t = Runtime().GetTime().Now();
    Object().SetLocalScale(Vector3::One() * (1.f + amount * std::sin(t * 5.f)));
}

}  // namespace content
