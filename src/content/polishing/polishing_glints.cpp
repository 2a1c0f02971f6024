#include "content/polishing/polishing_glints.h"

#include <string>
#include <utility>

#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "platform/engine/ui/ui.h"
#include "platform/storage/built_once.h"

namespace content {

using namespace platform;

namespace {

// A four-pointed sparkle: long rays that taper to a point over a soft warm
// halo, white at the heart so it reads on any dirt. Painted at twice the
// size it shows on a big phone, so its points stay fine there; the halo
// makes it read as a flash, not a sticker, at a small one.
std::shared_ptr<Sprite> GlintSprite() {
    return BuiltOnce::Get<Sprite>("polish-glint", [] {
        constexpr float c = 64;
        Painter p(128, 128);
        // The halo fades out in rings: a single disc would end in a hard edge.
        for (int i = 0; i < 6; ++i) {
            const float t = static_cast<float>(i) / 5.f;
            p.Disc(c, c, 46 - 32 * t, Color::Hex(0xffe9a8, 0.07f + 0.06f * t));
        }
        auto ray = [&p](float dx, float dy, float length, float width, Color colour) {
            // A thin diamond from the middle out to the ray's point.
            const float nx = -dy * width, ny = dx * width;
            p.Triangle(c + nx, c + ny, c + dx * length, c + dy * length, c - nx, c - ny, colour);
        };
        for (auto [dx, dy] : {std::pair{1.f, 0.f}, {-1.f, 0.f}, {0.f, 1.f}, {0.f, -1.f}}) ray(dx, dy, 62, 7, Color::White());
        constexpr float d = 0.7071f;
        for (auto [dx, dy] : {std::pair{d, d}, {-d, d}, {d, -d}, {-d, -d}})
            ray(dx, dy, 30, 4, Color::Hex(0xfff8e0, 0.85f));
        p.Disc(c, c, 11, Color::Hex(0xfffbea, 0.9f));
        p.Disc(c, c, 6, Color::White());
        return p.ToSprite("polish_glint");
    });
}

constexpr int kGlints = 4;
// Reference pixels at a twinkle's brightest: big enough to catch the eye on
// a small phone, where the canvas shows it at half size.
constexpr float kGlintSize = 112;

}  // namespace

DirtGlints& AddDirtGlints(SceneObject& polishUi, const Polishing& polishing) {
    auto& glints = polishing.node->AddComponent<DirtGlints>();
    glints.machine = polishing.machine;
    glints.markerSize = kGlintSize;
    for (int i = 0; i < kGlints; ++i) {
        SceneObject& marker = Node(polishUi, "DirtGlint" + std::to_string(i), {{0, 0}, {0, 0}, {kGlintSize, kGlintSize}});
        auto& image = marker.AddComponent<UiImage>();
        image.sprite = GlintSprite();
        image.raycastTarget = false;  // a finger on a glint rubs the gem under it
        marker.Hide();
        glints.markers.push_back(&marker);
    }
    return glints;
}

}  // namespace content
