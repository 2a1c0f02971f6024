/*
 * Recomputes the layout from the present screen, camera and stage, so a resize needs no notice:
 * the placing code runs at start and again on each frame. The behaviours don't call one another;
 * they write positions, sizes, scales and active flags. The longest path is the preview's: the
 * stage's rectangle gives a ray and a world size, the model's measured bounds then give the scale.
 * There `reserved_` carries the smoothed height kept at the foot from one frame to the next.
 */
#include "content/shop/shop_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/ui/ui.h"

namespace content {

using platform::Vector2;
using platform::Vector3;

void CellGrid::Arrange() {
    const auto& children = Object().Children();
    const int n = static_cast<int>(children.size());
    if (n == 0 || columns <= 0) return;
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (n + columns - 1) / columns;
    // Cells shrink to fit the grid's own rectangle, so any count up to
    // eight fits whatever the panel was given.
    float size = cell, spacing = gap;
    if (auto* own = Object().GetComponent<platform::UiRect>(); own && own->size.x > 0 && own->size.y > 0) {
        const float fit = std::min((own->size.x - static_cast<float>(columns - 1) * gap) / static_cast<float>(columns),
                                   (own->size.y - static_cast<float>(rows - 1) * gap) / static_cast<float>(rows));
        // Cells only ever shrink. With 3 columns, a 14 gap, 140 cells and a width of 328, fit is
        // (328 - 28) / 3 = 100 and the gap drops to 10 in proportion.
        if (fit > 0 && fit < size) {
            spacing = gap * fit / size;
            size = fit;
        }
    }
    for (int i = 0; i < n; ++i) {
        auto* rect = children[static_cast<std::size_t>(i)]->GetComponent<platform::UiRect>();
        if (!rect) continue;
        const int row = i / columns, col = i % columns;
        // A short last row is centred too.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const float step = size + spacing;
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        // Offsets count from the middle: three cells in a row stand at -1, 0 and 1 steps, two at
        // -0.5 and 0.5. Row 0 gets the largest y.
        rect->offset = {(static_cast<float>(col) - (static_cast<float>(inRow) - 1) * 0.5f) * step,
                        ((static_cast<float>(rows) - 1) * 0.5f - static_cast<float>(row)) * step};
        rect->size = {size, size};
    }
}

void StageAnchor::Place() {
    platform::Camera* cam = Runtime().MainCamera();
    if (!cam || !stage) return;
    const Vector2 screen = Runtime().ScreenSize();
    platform::ScreenRect r = platform::UiSystem::RectOf(*stage, screen);
    if (r.height <= 0 || screen.y <= 0) return;
    // A measured model gets the room above the caption, a little in from the frame.
    float roomLow = r.y, roomHeight = r.height, at = centreY;
    if (turntable) {
        const float scale = platform::UiSystem::CanvasScale(screen);
        const float wanted = banner && banner->ActiveInHierarchy() ? bannerHeight : captionHeight;
        // Covers a share of the remaining way each frame, a fifth at 0.02 s; the cap at 1 stops a
        // long frame from overshooting.
        const float step = std::min(1.f, Runtime().GetTime().FrameDuration() * 10.f);
        // A negative value means nothing is reserved yet, so the first pass takes the wanted
        // height at once instead of sliding to it.
        reserved_ = reserved_ < 0 ? wanted : reserved_ + (wanted - reserved_) * step;
        roomLow = r.y + reserved_ * scale;
        // The floor of 30% keeps the room positive, as the width below is divided by it.
        roomHeight = std::max(r.height - (reserved_ + 6.f) * scale, r.height * 0.3f);
        at = 0.5f;
    }
    platform::Ray ray = cam->ScreenPointToRay({r.x + r.width * 0.5f, roomLow + roomHeight * at}, screen);
    Object().SetPosition(ray.At(distance));
    // The stage's share of the screen's height, in world units at that distance.
    const float halfFov = cam->VerticalFieldOfView(screen.x / screen.y) * 0.5f * 3.14159265f / 180.f;
    const float worldHeight = 2.f * distance * std::tan(halfFov) * (roomHeight / screen.y);
    const float worldWidth = worldHeight * r.width / roomHeight;
    float s = std::min(worldHeight / fitHeight, worldWidth / fitWidth);
    // The model's reach in the turntable's own frame: the same however far it has turned.
    float low = 1e9f, high = -1e9f, radius = 0;
    if (turntable) {
        for (auto* mc : turntable->GetComponentsInChildren<platform::MeshComponent>()) {
            if (!mc->mesh || !mc->Object().ActiveInHierarchy()) continue;
            const platform::Bounds& b = mc->mesh->GetBounds();
            for (int corner = 0; corner < 8; ++corner) {
                // Each bit of `corner` picks min or max on one axis: 5 (binary 101) is max x, min
                // y, max z.
                Vector3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z};
                // Going back through the turntable's transform cancels the scale and shift set on
                // the last frame, so they don't feed into this measurement.
                p = turntable->InverseTransformPoint(mc->Object().TransformPoint(p));
                low = std::min(low, p.y);
                high = std::max(high, p.y);
                radius = std::max(radius, std::sqrt(p.x * p.x + p.z * p.z));
            }
        }
    }
    // With no mesh measured, `high` stays below `low` and the scale from fitHeight and fitWidth
    // stands.
    if (high > low && radius > 0) {
        s = std::min(worldHeight * fill / (high - low), worldWidth * fill / (2 * radius));
        turntable->SetLocalPosition({0, -(low + high) * 0.5f, 0});
        if (shadow) {
            shadow->SetLocalPosition({0, -(high - low) * 0.5f - 0.02f, 0});
            shadow->SetLocalScale({radius * 2.1f, 1, radius * 1.7f});
        }
    }
    if (shadow) shadow->SetActive(high > low && radius > 0);
    Object().SetLocalScale({s, s, s});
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
    // Dividing by the quad's own side turns a world size into a scale, so quadSize must not be
    // zero.
    Object().SetLocalScale({width * 1.05f / quadSize, height / quadSize, 1});
}

void PreviewSpin::OnFrame() {
    if (Runtime().GetInput().PointerHeld()) return;
    Object().Rotate({0, 1, 0}, degreesPerSecond * Runtime().GetTime().FrameDuration(), platform::Space::World);
}

void ShownWhileHidden::OnFrame() {
    // Reads the widget's own flag, so hiding one of its parents does not bring the label up.
    if (watched && label) label->SetActive(!watched->ActiveSelf());
}

void Breathe::OnFrame() {
    const float t = Runtime().GetTime().Now();
    // Sets the scale outright from the clock, between 0.92 and 1.08 by default, so nothing
    // accumulates but any other scale on the object is replaced.
    Object().SetLocalScale(Vector3::One() * (1.f + amount * std::sin(t * 5.f)));
}

}  // namespace content
