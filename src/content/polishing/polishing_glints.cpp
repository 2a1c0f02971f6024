#include "content/polishing/polishing_glints.h"

#include <string>

#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "platform/engine/ui/ui.h"
#include "platform/storage/built_once.h"

namespace content {

using namespace platform;

namespace {

// A four-pointed sparkle with a soft halo, white so it reads on any dirt.
std::shared_ptr<Sprite> GlintSprite() {
    return BuiltOnce::Get<Sprite>("polish-glint", [] {
        Painter p(64, 64);
        p.Disc(32, 32, 20, Color::Hex(0xfff6c8, 0.35f));
        p.Line(32, 4, 32, 60, 5, Color::White());
        p.Line(4, 32, 60, 32, 5, Color::White());
        p.Line(20, 20, 44, 44, 3, Color::Hex(0xffffff, 0.8f));
        p.Line(20, 44, 44, 20, 3, Color::Hex(0xffffff, 0.8f));
        p.Disc(32, 32, 7, Color::White());
        return p.ToSprite("polish_glint");
    });
}

constexpr int kGlints = 4;

}  // namespace

DirtGlints& AddDirtGlints(SceneObject& polishUi, const Polishing& polishing) {
    auto& glints = polishing.node->AddComponent<DirtGlints>();
    glints.machine = polishing.machine;
    for (int i = 0; i < kGlints; ++i) {
        SceneObject& marker = Node(polishUi, "DirtGlint" + std::to_string(i), {{0, 0}, {0, 0}, {54, 54}});
        auto& image = marker.AddComponent<UiImage>();
        image.sprite = GlintSprite();
        image.raycastTarget = false;  // a finger on a glint rubs the gem under it
        marker.Hide();
        glints.markers.push_back(&marker);
    }
    return glints;
}

}  // namespace content
