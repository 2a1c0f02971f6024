/*
 * Paints the wood and contact shadow textures in code and keeps a dark blob under or behind
 * whatever casts it. On a frame, ContactShadow finds the first active mesh under its caster, then
 * either drops the blob to a floor height or lets PressOn cast a ray onto a chosen surface. Both
 * ways yield one darkness value, which becomes the alpha of the object's first material and
 * decides whether the blob is drawn. Blobs share the quad mesh and the texture, but each gets its
 * own material so that they fade independently.
 */
#include "content/set_dressing.h"

#include <algorithm>
#include <cmath>

#include "content/shapes.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"
#include "platform/storage/built_once.h"

namespace content {

using namespace platform;

namespace {

// A fixed integer hash: the grain is the same on every run and build.
float Hash(int x, int y) {
    // Unsigned arithmetic wraps on overflow, so large or negative coordinates are fine; the low 16
    // bits give a value from 0 to 1 inclusive.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}

// Blends the hashes of the two whole numbers around x, with `row` picking the noise line. For x =
// 2.25 the eased weight is 0.156, so the result is 0.844 of Hash(2) plus 0.156 of Hash(3).
float Smooth1(float x, int row) {
    int i = static_cast<int>(std::floor(x));
    float f = x - static_cast<float>(i);
    f = f * f * (3 - 2 * f);
    return Hash(i, row) * (1 - f) + Hash(i + 1, row) * f;
}

std::shared_ptr<Texture> PaintWood() {
    constexpr int kW = 512, kH = 256, kPlank = 64;
    auto t = std::make_shared<Texture>(kW, kH, "workbench wood");
    t->SetMipmapped(true);
    const Color light = Color::Hex(0xc9915a), dark = Color::Hex(0x8a5a32);
    for (int y = 0; y < kH; ++y) {
        const int plank = y / kPlank;
        const float inPlank = static_cast<float>(y % kPlank) / kPlank;
        for (int x = 0; x < kW; ++x) {
            // Rings: stripes along the plank, wavering slowly with a knot now and then.
            float waver = 6.f * Smooth1(static_cast<float>(x) / 90.f, plank * 7) +
                          2.f * Smooth1(static_cast<float>(x) / 23.f, plank * 7 + 3);
            // The waver shifts the stripes by 0 to 8 rows, against a stripe period of about 7
            // rows; the plank term offsets the phase so stripes do not run on across a joint.
            float ring = std::sin((static_cast<float>(y) + waver) * 0.9f + static_cast<float>(plank) * 1.7f);
            float fibre = Smooth1(static_cast<float>(x) / 3.f, y);
            // Multiplying ring by its own magnitude keeps the sign but flattens the middle tones,
            // leaving narrower light and dark bands.
            float tone = 0.5f + 0.3f * ring * std::fabs(ring) + 0.2f * (fibre - 0.5f);
            tone += 0.12f * (Hash(plank, 11) - 0.5f);  // each plank its own shade
            tone = std::clamp(tone, 0.f, 1.f);
            Color c{dark.r + (light.r - dark.r) * tone, dark.g + (light.g - dark.g) * tone,
                    dark.b + (light.b - dark.b) * tone, 1};
            // The joint between planks.
            float seam = std::min(inPlank, 1.f - inPlank) * kPlank;
            // `seam` counts rows to the nearest plank edge: rows 63, 0 and 1 are darkest, rows 62
            // and 2 half-shaded, the rest untouched.
            float shade = seam < 1.5f ? 0.55f : (seam < 3.f ? 0.85f : 1.f);
            t->SetPixel(x, y, {c.r * shade, c.g * shade, c.b * shade, 1});
        }
    }
    t->Apply();
    return t;
}

std::shared_ptr<Texture> PaintShadow() {
    constexpr int kSide = 64;
    auto t = std::make_shared<Texture>(kSide, kSide, "contact shadow");
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // Corners lie beyond radius 1 and clamp to zero. The easing below then meets the rim
            // with no slope, so the quad's outline does not show; halfway out the alpha is 0.5.
            float a = std::clamp(1.f - r, 0.f, 1.f);
            t->SetPixel(x, y, {0.05f, 0.04f, 0.10f, a * a * (3 - 2 * a)});
        }
    t->Apply();
    return t;
}

// Depth first, the object before its children. An inactive object rules out its whole subtree, and
// a result always has a non-null mesh, which the callers rely on.
SceneObject* FirstWithMesh(SceneObject& o) {
    if (!o.ActiveSelf()) return nullptr;
    if (auto* mc = o.GetComponent<MeshComponent>(); mc && mc->mesh) return &o;
    for (const auto& child : o.Children())
        if (SceneObject* found = FirstWithMesh(*child)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<Texture> WoodTexture() { return BuiltOnce::Get<Texture>("workbench-wood", PaintWood); }
std::shared_ptr<Texture> ContactShadowTexture() { return BuiltOnce::Get<Texture>("contact-shadow", PaintShadow); }

void ContactShadow::OnFrame() {
    auto* renderer = Object().GetComponent<MeshRenderer>();
    if (!renderer || renderer->sharedMaterials.empty() || !renderer->sharedMaterials[0]) return;
    SceneObject* target = caster && caster->ActiveInHierarchy() ? FirstWithMesh(*caster) : nullptr;
    float darkness = 0;
    if (target && surface) {
        darkness = PressOn(*target);
    } else if (target) {
        const Bounds& b = target->GetComponent<MeshComponent>()->mesh->GetBounds();
        Vector3 size = Vector3::Scale(b.Size(), target->LossyScale());
        Vector3 centre = target->TransformPoint(b.Center());
        float bottom = centre.y - size.y * 0.5f;
        // With `gapBelow` the floor follows the caster, so the rise stays constant. A rise of 0.5
        // with the default fade height and strength gives a darkness of 0.375; a caster sunk below
        // the floor counts as touching it.
        float floor = gapBelow >= 0 ? bottom - gapBelow : floorY;
        float rise = std::max(bottom - floor, 0.f);
        darkness = strength * std::clamp(1.f - rise / fadeHeight, 0.f, 1.f);
        // Wider and softer the higher it hovers.
        float width = std::max(size.x, size.z) * spread * (1.f + 0.35f * std::min(rise / fadeHeight, 1.f));
        // Lifted clear of the surface by more than the depth buffer can tell apart at a glance.
        Object().SetPosition({centre.x, floor + 0.025f, centre.z});
        Object().SetLocalScale({width, 1, width * 0.8f});
    }
    renderer->sharedMaterials[0]->color.a = darkness;
    // Only the renderer is switched off; the object stays active so a later frame can show the
    // blob again.
    renderer->SetEnabled(darkness > 0.01f);
}

// Places the blob and returns its darkness, or returns 0 without moving it. OnFrame guarantees a
// surface and a target with a mesh. Half the target's depth is taken off the hit distance because
// the ray starts at its centre: depth 0.4, hit at 0.7 and fade height 2 leave 0.75 of the
// strength.
float ContactShadow::PressOn(SceneObject& target) {
    Camera* eye = Runtime().MainCamera();
    if (!eye || !surface->ActiveInHierarchy()) return 0;
    const Bounds& b = target.GetComponent<MeshComponent>()->mesh->GetBounds();
    const Vector3 size = Vector3::Scale(b.Size(), target.LossyScale());
    const Vector3 centre = target.TransformPoint(b.Center());
    // Along the eye's line, bent a little away from the studio's key light (up
    // and to the left): the blob peeks out below and right of the caster.
    Vector3 along = (centre - eye->Object().Position()).Normalized() + Vector3{0.2f, -0.25f, 0.f};
    if (along.Length() < 1e-4f) return 0;
    along = along.Normalized();
    RaycastHit hit;
    if (!Runtime().Raycast(Ray{centre, along}, 4.f, hit) || !hit.object) return 0;
    bool onSurface = false;
    // The ray may strike a child of the surface, so the parents are climbed; anything else in the
    // way means no shadow.
    for (SceneObject* o = hit.object; o && !onSurface; o = o->Parent()) onSurface = o == surface;
    if (!onSurface) return 0;
    const float width = std::max({size.x, size.y, size.z}) * spread;
    Object().SetPosition(hit.point + hit.normal * 0.02f);
    // The quad's own normal is up, so this turn lays it flat against the face that was hit.
    Object().SetRotation(Quaternion::FromToRotation(Vector3::Up(), hit.normal));
    Object().SetLocalScale({width, 1, width});
    // Fainter the farther the caster stands off the surface.
    return strength * std::clamp(1.f - (hit.distance - size.z * 0.5f) / fadeHeight, 0.f, 1.f);
}

SceneObject& AddShadowBlob(SceneObject& parent, const std::string& name) {
    SceneObject& o = parent.AddChild(name);
    o.AddComponent<MeshComponent>(FlatQuadMesh("Contact Shadow"));
    auto material = std::make_shared<Material>(name, Shading::Unlit, Color(1, 1, 1, 0));
    material->SetTexture("_MainTex", ContactShadowTexture());
    o.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{material});
    return o;
}

ContactShadow& AddContactShadow(SceneObject& parent, const std::string& name, SceneObject& caster, float floorY) {
    auto& shadow = AddShadowBlob(parent, name).AddComponent<ContactShadow>();
    // Only a pointer is kept, so the caster must outlive the shadow.
    shadow.caster = &caster;
    shadow.floorY = floorY;
    return shadow;
}

}  // namespace content
