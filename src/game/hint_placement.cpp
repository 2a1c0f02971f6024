#include "game/hint_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"

using platform::ScreenRect;
using platform::Vector2;
using platform::Vector3;

ScreenRect HintPlacement::ScreenBounds(const platform::SceneObject& stone, float lift) {
    platform::Engine& engine = platform::Engine::Current();
    platform::Camera* cam = engine.MainCamera();
    auto* mc = stone.GetComponent<platform::MeshComponent>();
    if (!cam || !mc || !mc->mesh) return {};
    const platform::Bounds& b = mc->mesh->GetBounds();
    const Vector3 size = b.Size();
    const Vector3 scale = stone.LossyScale();
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    // Half the longest side, a little more for a turn: a stone is roundish,
    // and the half diagonal would keep the hint far off a cube's corners.
    const float r = 0.55f * std::max({size.x, size.y, size.z}) * s;
    Vector3 c = stone.TransformPoint(b.Center());
    if (const platform::SceneObject* parent = stone.Parent(); parent && lift != 0)
        c = c + parent->TransformPoint({0, lift, 0}) - parent->TransformPoint({0, 0, 0});
    else
        c.y += lift;
    const Vector2 screen = engine.ScreenSize();
    const platform::Quaternion turn = cam->Object().Rotation();
    const Vector3 up = turn * Vector3{0, 1, 0}, right = turn * Vector3{1, 0, 0};
    const Vector3 mid = cam->WorldToScreenPoint(c, screen);
    const float ry = cam->WorldToScreenPoint(c + up * r, screen).y - mid.y;
    const float rx = cam->WorldToScreenPoint(c + right * r, screen).x - mid.x;
    return {mid.x - rx, mid.y - ry, 2 * rx, 2 * ry};
}

void HintPlacement::Place() {
    if (!controller || !hint) return;
    platform::SceneObject* stone = aboutGem ? controller->stoneReference : controller->stone;
    auto* rect = hint->GetComponent<platform::UiRect>();
    if (!stone || !rect) return;
    platform::Engine& engine = Runtime();
    const Vector2 screen = engine.ScreenSize();
    const float k = platform::UiSystem::CanvasScale(screen);
    // The rough stone goes down to the wheel and back while GRIND is held;
    // the hint keeps to where it rests (the polished gem does not move).
    const float lift = aboutGem ? 0.f : GameController::RestingStoneHeight() - stone->LocalPosition().y;
    const ScreenRect st = ScreenBounds(*stone, lift);
    if (k <= 0 || st.height <= 0) return;

    // The band between the controls above and the stone, in screen pixels:
    // the text rests a little above the stone, or in the band's middle when
    // the band is thin.
    const float bandTop = screen.y - topLimit * k, bandBottom = st.y + st.height + gap * k;
    const float band = bandTop - bandBottom;
    const float height = rect->size.y * k;
    const float want = band >= height ? bandBottom + height * 0.5f + std::min(band - height, 40.f * k) * 0.5f
                                      : (bandTop + bandBottom) * 0.5f;
    const ScreenRect now = platform::UiSystem::RectOf(*hint, screen);
    rect->offset.y += (want - now.Center().y) / k;

    if (!hand) return;
    auto* handRect = hand->GetComponent<platform::UiRect>();
    if (!handRect) return;
    // Beside the stone on the right, at its middle height, on the screen.
    const ScreenRect h = platform::UiSystem::RectOf(*hand, screen);
    const float margin = 4.f * k;
    const float x = std::min(st.x + st.width + margin + h.width * 0.5f, screen.x - margin - h.width * 0.5f);
    const float y = st.y + st.height * 0.5f;
    handRect->offset.x += (x - h.Center().x) / k;
    handRect->offset.y += (y - h.Center().y) / k;
}
