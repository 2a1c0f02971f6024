/*
 * Turns a pause in cleaning progress into markers placed over remaining dirt. OnFrame runs the
 * timing: each change in the machine's cleaned count restarts the wait, and once the wait has
 * passed FindSpots picks places on the mesh and Place moves the widgets onto them. Spots are kept
 * in the gem's own coordinates, so Place can project them afresh each frame while the search
 * itself runs only about once a second. Hide drops both the markers and the spots, so the next
 * showing starts with a new search.
 */
#include "polish/dirt_glints.h"

#include <algorithm>
#include <cmath>

#include "game/game_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/ui/ui.h"

using platform::Vector2;
using platform::Vector3;

namespace {

// Compares squared length over all four channels, so a texel is clean only below a length of
// 0.00001. One channel at 1/255 squares to about 0.000015 and still counts as dirty.
bool Dirty(const platform::Color& c) { return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a >= 1e-10f; }

// How much of the 7x7 texels around (x, y) is still dirty.
int DirtAround(const std::vector<platform::Color>& px, int w, int h, int x, int y) {
    // The window is clipped at the texture's edges, not wrapped: the result reaches 49 inside but
    // at most 16 in a corner, so spots at an edge tend to rank lower.
    int n = 0;
    for (int j = std::max(0, y - 3); j <= std::min(h - 1, y + 3); ++j)
        for (int i = std::max(0, x - 3); i <= std::min(w - 1, x + 3); ++i)
            if (Dirty(px[static_cast<std::size_t>(i + j * w)])) ++n;
    return n;
}

}  // namespace

platform::SceneObject* DirtGlints::Gem() const {
    if (gem) return gem;
    return GameController::Instance ? GameController::Instance->stoneReference : nullptr;
}

std::vector<DirtGlints::Spot> DirtGlints::FindSpots() const {
    std::vector<Spot> out;
    platform::SceneObject* g = Gem();
    platform::Camera* cam = Runtime().MainCamera();
    if (!machine || !g || !cam || !machine->AlphaTexture()) return out;
    auto* mc = g->GetComponent<platform::MeshComponent>();
    if (!mc || !mc->mesh) return out;
    const platform::Mesh& mesh = *mc->mesh;
    const auto& pos = mesh.Positions();
    const auto& uv = mesh.Uvs();
    const auto& nrm = mesh.Normals();
    // One vertex index reads both arrays below, so their sizes must match.
    if (uv.size() != pos.size()) return out;
    const std::vector<platform::Color>& px = machine->WorkingPixels();
    const int w = machine->AlphaTexture()->Width(), h = machine->AlphaTexture()->Height();
    if (px.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return out;

    const platform::Matrix4 toWorld = g->LocalToWorld();
    const Vector3 eye = cam->Object().Position();
    struct Candidate {
        Spot spot;
        Vector3 world;
        int dirt;
    };
    std::vector<Candidate> found;
    const std::vector<int> tris = mesh.AllTriangles();
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const auto a = static_cast<std::size_t>(tris[t]), b = static_cast<std::size_t>(tris[t + 1]),
                   c = static_cast<std::size_t>(tris[t + 2]);
        // A negative index has become a huge unsigned value by the cast, so this check rejects it
        // too.
        if (a >= pos.size() || b >= pos.size() || c >= pos.size()) continue;
        Vector2 u = (uv[a] + uv[b] + uv[c]) * (1.f / 3.f);
        // With w = 256, u.x = 0.5 gives texel 128, while 1.0 gives 256 and is skipped below. The
        // floor keeps -0.001 from truncating to texel 0.
        int x = static_cast<int>(std::floor(u.x * static_cast<float>(w)));
        int y = static_cast<int>(std::floor(u.y * static_cast<float>(h)));
        if (x < 0 || y < 0 || x >= w || y >= h || !Dirty(px[static_cast<std::size_t>(x + y * w)])) continue;
        Vector3 local = (pos[a] + pos[b] + pos[c]) * (1.f / 3.f);
        // The sum is left unnormalized because only the sign of its dot product is used. Without a
        // normal per vertex, the winding of the triangle decides which way it faces.
        Vector3 n = nrm.size() == pos.size() ? nrm[a] + nrm[b] + nrm[c]
                                             : Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
        Vector3 world = toWorld.MultiplyPoint3x4(local);
        if (Vector3::Dot(toWorld.MultiplyVector(n), eye - world) <= 0) continue;  // the far side
        found.push_back({{local, n}, world, DirtAround(px, w, h, x, y)});
    }
    // Most dirt first; ties in mesh order, so the same gem glints the same way.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& l, const Candidate& r) { return l.dirt > r.dirt; });
    std::vector<Vector3> taken;
    for (const Candidate& c : found) {
        // One marker serves one spot, so without markers the result is empty.
        if (out.size() >= markers.size()) break;
        bool near = std::any_of(taken.begin(), taken.end(), [&](Vector3 p) {
            Vector3 d = p - c.world;
            return Vector3::Dot(d, d) < minSpacing * minSpacing;
        });
        if (near) continue;
        taken.push_back(c.world);
        out.push_back(c.spot);
    }
    return out;
}

void DirtGlints::Hide() {
    for (platform::SceneObject* m : markers)
        if (m) m->Hide();
    _showing = false;
    _spots.clear();
}

void DirtGlints::Place() {
    platform::SceneObject* g = Gem();
    platform::Camera* cam = Runtime().MainCamera();
    if (!g || !cam) return Hide();
    const Vector2 screen = Runtime().ScreenSize();
    const float scale = platform::UiSystem::CanvasScale(screen);
    const platform::Matrix4 toWorld = g->LocalToWorld();
    const Vector3 eye = cam->Object().Position();
    for (std::size_t i = 0; i < markers.size(); ++i) {
        platform::SceneObject* m = markers[i];
        if (!m) continue;
        auto* rect = m->GetComponent<platform::UiRect>();
        // Markers beyond the number of spots are hidden, and a scale of zero must not reach the
        // divisions below.
        if (i >= _spots.size() || !rect || scale <= 0) {
            m->Hide();
            continue;
        }
        Vector3 world = toWorld.MultiplyPoint3x4(_spots[i].local);
        // The gem keeps turning: a spot gone round the back waits there.
        if (Vector3::Dot(toWorld.MultiplyVector(_spots[i].normal), eye - world) <= 0) {
            m->Hide();
            continue;
        }
        Vector3 s = cam->WorldToScreenPoint(world, screen);
        // With both anchors at the origin, the offset is a plain canvas position: 540 screen
        // pixels at scale 2 become 270.
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->pivot = {0.5f, 0.5f};
        rect->offset = {s.x / scale, s.y / scale};
        // Each glint twinkles on its own beat.
        float phase = _clock * 5.f + static_cast<float>(i) * 1.7f;
        // Runs from 0.3 to 1, so a markerSize of 54 swings between 16.2 and 54.
        float k = 0.65f + 0.35f * std::sin(phase);
        rect->size = Vector2{markerSize, markerSize} * k;
        m->Show();
    }
}

void DirtGlints::OnFrame() {
    const float dt = Runtime().GetTime().FrameDuration();
    const bool working = machine && GameController::CurGemIndex >= 0 &&
                         !(GameController::Instance && GameController::Instance->shopOpened);
    if (!working) {
        // Forgetting the count makes the next working frame see a change and begin a full wait,
        // unless the count itself is -1.
        _lastCleaned = -1;
        _still = 0;
        if (_showing || !_spots.empty()) Hide();
        return;
    }
    if (machine->pixelsCleaned != _lastCleaned) {
        _lastCleaned = machine->pixelsCleaned;
        _still = 0;
        if (_showing) Hide();
        return;
    }
    // Keeps growing while glints show, as it also times the repeated search: going from 2.99 to
    // 3.006 with a dt of 0.016 leaves a remainder of 0.006, below dt, so that frame searches.
    _still += dt;
    if (_still < idleSeconds) return;
    _clock += dt;
    // The dirt left only changes with progress, but the gem turns: the
    // spots are looked for again now and then, so that the front keeps some.
    if (!_showing || std::fmod(_still, 1.f) < dt) _spots = FindSpots();
    // Set even when no spot was found, so an empty result waits for the next whole second. It must
    // come before Place, which may call Hide and clear it again.
    _showing = true;
    Place();
}
