#include "content/wipe_surfaces.h"

#include "content/wipe_surface_paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "content/particle_kit.h"
#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "platform/storage/built_once.h"
#include "polish/draw_lines.h"
#include "polish/draw_lines2.h"
#include "polish/plaque_wiper.h"

namespace content {

using namespace platform;

namespace {

using namespace wipe_paint;
constexpr float kWorldWidth = 1.45f;  // world units across a surface
constexpr float kPixelsPerUnit = static_cast<float>(W) / kWorldWidth;

// Moves its object to a point of the screen (fractions, y up) on the
// object's own plane when it first shows, so the surfaces keep their place
// above the gem on every screen shape and lens. The lens keeps its height,
// so a taller screen shows less of the world across: there the object is
// shrunk to keep at most `maxWidthShare` of the screen's width, and the
// two surfaces side by side stay apart.
class ScreenAnchor final : public Component {
public:
    const char* TypeName() const override { return "ScreenAnchor"; }
    Vector2 anchor{0.5f, 0.5f};
    float width = kWorldWidth;    // the object's own width, world units
    float maxWidthShare = 0.37f;  // of the screen's width; a 16:9 screen needs no shrinking
    void OnStart() override {
        Camera* cam = Runtime().MainCamera();
        if (!cam) return;
        Vector2 screen = Runtime().ScreenSize();
        const float y = anchor.y * screen.y;
        Vector3 p, left, right;
        if (ScreenPointOnPlane(*cam, {anchor.x * screen.x, y}, screen, Object(), p))
            Object().SetPosition({p.x, p.y, Object().Position().z});
        if (ScreenPointOnPlane(*cam, {0, y}, screen, Object(), left) &&
            ScreenPointOnPlane(*cam, {screen.x, y}, screen, Object(), right)) {
            float room = maxWidthShare * std::fabs(right.x - left.x);
            if (width > room && room > 0) Object().SetLocalScale(Vector3::One() * (room / width));
        }
    }
};

// of seconds until a finger has been on the surface, then goes for good.
class RubInvite final : public Component {
public:
    const char* TypeName() const override { return "RubInvite"; }
    std::function<bool()> rubbed;
    float delay = 0.6f;  // seconds before the first sweep, so the two surfaces take turns
    void OnStart() override { _renderer = Object().GetComponent<SpriteRenderer>(); }
    void OnFrame() override {
        if (!_renderer) return;
        if (_done || (rubbed && rubbed())) {
            _done = true;  // for good, even if the surfaces are hidden and shown again
            _renderer->color = Color::Clear();
            return;
        }
        _t += Runtime().GetTime().FrameDuration();
        constexpr float kSweep = 0.7f, kPeriod = 2.4f;
        float phase = std::fmod(std::max(_t - delay, 0.f), kPeriod);
        int step = _t < delay || phase >= kSweep ? -1 : static_cast<int>(phase / kSweep * kShimmerSteps);
        if (step == _step) return;
        _step = step;
        _renderer->color = step < 0 ? Color::Clear() : Color::White();
        if (step >= 0) _renderer->sprite = Shimmer(std::min(step, kShimmerSteps - 1));
    }

private:
    SpriteRenderer* _renderer = nullptr;
    float _t = 0;
    int _step = -2;
    bool _done = false;
};

// A small hand rubbing to and fro over the card, its fingertip on the dirt,
// until a finger has touched either surface.
class RubHand final : public Component {
public:
    const char* TypeName() const override { return "RubHand"; }
    std::function<bool()> rubbed;
    void OnStart() override {
        _renderer = Object().GetComponent<SpriteRenderer>();
        _home = Object().LocalPosition();
    }
    void OnFrame() override {
        if (!_renderer) return;
        if (_done || (rubbed && rubbed())) {
            _done = true;  // for good, even if the surfaces are hidden and shown again
            _renderer->color = Color::Clear();
            return;
        }
        _t += Runtime().GetTime().FrameDuration();
        constexpr float kDelay = 1.f, kStroke = 1.1f, kTwoPi = 6.2831853f;
        float fade = std::clamp((_t - kDelay) / 0.3f, 0.f, 1.f);
        _renderer->color = {1, 1, 1, fade};
        float swing = std::sin(std::max(_t - kDelay, 0.f) / kStroke * kTwoPi);
        Object().SetLocalPosition({_home.x + 0.32f * swing, _home.y + 0.04f * swing * swing, _home.z});
    }

private:
    SpriteRenderer* _renderer = nullptr;
    Vector3 _home{};
    float _t = 0;
    bool _done = false;
};

// Tints the card's gem with the level's gem when the card first shows.
class LevelGemTint final : public Component {
public:
    const char* TypeName() const override { return "LevelGemTint"; }
    void OnStart() override {
        auto* r = Object().GetComponent<SpriteRenderer>();
        GameController* gc = GameController::Instance.Get();
        if (!r || !gc) return;
        auto materials = gc->GetStoneMaterials();
        if (!materials.empty() && materials[0]) r->color = {materials[0]->color.r, materials[0]->color.g, materials[0]->color.b, 1};
    }
};

SpriteRenderer& Flat(SceneObject& o, std::shared_ptr<Sprite> sprite, float resolution = 1) {
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.pixelsPerUnit = kPixelsPerUnit * resolution;
    return r;
}

ParticleEffect& Shine(SceneObject& parent) {
    ParticleEffect& fx = Burst(parent, "Shine", ParticleKind::Sparkle, Color::White(), palette::Gold,
                               {.count = 40, .speed = 1.4f, .gravity = 0.2f, .lifetime = 0.9f, .size = 0.08f});
    fx.Object().SetLocalPosition({0, 0, -0.2f});
    return fx;
}

// A picture a little behind its surface (+z is away from the camera).
SpriteRenderer& Behind(SceneObject& surface, std::string name, float depth, std::shared_ptr<Sprite> sprite) {
    SceneObject& o = surface.AddChild(std::move(name));
    o.SetLocalPosition({0, 0, depth});
    return Flat(o, std::move(sprite));
}

// A surface's object above the gem at `x`, kept at a point of the screen
// (`anchorX` across, the same height for both), in its frame and over the
// picture it hides; the caller puts on the layers that come off.
SceneObject& Surface(SceneObject& root, std::string name, float x, float anchorX, std::shared_ptr<Sprite> frame,
                     std::string pictureName, std::shared_ptr<Sprite> picture) {
    SceneObject& surface = root.AddChild(std::move(name));
    surface.SetLocalPosition({x, 4.2f, 0.6f});
    auto& anchor = surface.AddComponent<ScreenAnchor>();
    anchor.anchor = {anchorX, 0.72f};  // clear below the RESET button
    anchor.width = static_cast<float>(W + 2 * kFrame) / kPixelsPerUnit;  // the frames keep apart too
    Behind(surface, "Frame", 0.04f, std::move(frame));
    Behind(surface, std::move(pictureName), 0.02f, std::move(picture));
    return surface;
}

// The sweep of light in front of a surface's dirt.
void AddInvite(SceneObject& surface, float delay, std::function<bool()> rubbed) {
    SceneObject& o = surface.AddChild("RubInvite");
    o.SetLocalPosition({0, 0, -0.01f});
    Flat(o, Shimmer(0), 1.f / kShimmerScale).color = Color::Clear();
    auto& invite = o.AddComponent<RubInvite>();
    invite.delay = delay;
    invite.rubbed = std::move(rubbed);
}

}  // namespace

void PaintWipeSurfaces() {
    DustMask(kPlaqueDust);
    DustMask(kCardGrime);
    PlaqueDust();
    CardGrime();
    Tarnish();
    GoldPlate();
    GemCard();
    CardGem();
    CardGemGlints();
    BrassFrame();
    WoodFrame();
    for (int i = 0; i < kShimmerSteps; ++i) Shimmer(i);
}

SceneObject& AddWipeSurfaces(Scene& scene, GameController& gc) {
    SceneObject& root = scene.CreateObject("WipeSurfaces");

    // Left: the hallmark plaque, dust over tarnish over gold.
    SceneObject& plaque = Surface(root, "HallmarkPlaque", -0.8f, 0.3f, BrassFrame(), "GoldPlate", GoldPlate());
    auto tarnish = std::make_shared<Material>("Tarnish", Shading::Unlit, Color::White());
    auto dust = std::make_shared<Material>("PlaqueDust", Shading::Unlit, Color::White());
    dust->SetTexture("_MainTex", PlaqueDust());
    std::shared_ptr<Texture> plaqueMask = DustMask(kPlaqueDust);
    auto& plaqueLayers = Flat(plaque, Sprite::Whole(plaqueMask, "PlaqueDust"));
    plaqueLayers.materials = {tarnish, dust};
    plaque.AddComponent<BoxCollider2D>().size = {kWorldWidth, H / kPixelsPerUnit};
    auto& lines2 = plaque.AddComponent<DrawLines2>();
    lines2.maskTexture = plaqueMask;
    lines2.cleanInitialTexture = Tarnish();
    plaque.AddComponent<PlaqueWiper>().shine = &Shine(plaque);
    // Once TAKE has opened and been pressed, the coins are on their way and
    // nothing invites a rub any more.
    auto taken = [&gc, opened = false]() mutable {
        const UiButton* take = gc.takeCashButton;
        if (!take) return false;
        opened = opened || take->interactable;
        return opened && !take->interactable;
    };
    AddInvite(plaque, 0.6f, [&lines2, taken]() mutable { return lines2.Drawing || taken(); });

    // Right: the gem card under a grey-brown grime, its gem in the level's colour.
    SceneObject& card = Surface(root, "GemCard", 0.8f, 0.7f, WoodFrame(), "Picture", GemCard());
    SceneObject& gem = card.AddChild("CardGem");
    gem.SetLocalPosition({(kGemX - W / 2.f) / kPixelsPerUnit, (kGemY - H / 2.f + 7) / kPixelsPerUnit, 0.015f});
    Flat(gem, CardGem());
    gem.AddComponent<LevelGemTint>();
    SceneObject& glints = gem.AddChild("Glints");
    glints.SetLocalPosition({0, 0, -0.003f});
    Flat(glints, CardGemGlints());
    auto grime = std::make_shared<Material>("CardGrime", Shading::Unlit, Color::White());
    grime->SetTexture("_MainTex", CardGrime());
    std::shared_ptr<Texture> cardMask = DustMask(kCardGrime);
    auto& cardLayer = Flat(card, Sprite::Whole(cardMask, "CardGrime"));
    cardLayer.materials = {grime};
    card.AddComponent<BoxCollider2D>().size = {kWorldWidth, H / kPixelsPerUnit};
    auto& lines = card.AddComponent<DrawLines>();
    lines.maskTexture = cardMask;
    lines.material = grime;
    AddInvite(card, 1.8f, [&lines, taken]() mutable { return lines.Drawing || taken(); });
    // The hand shows the rub on the card; its fingertip is the sprite's pivot.
    SceneObject& hand = card.AddChild("RubHand");
    hand.SetLocalPosition({0.1f, -0.18f, -0.05f});
    std::shared_ptr<Sprite> handIcon = HandIcon();
    auto handSprite = std::make_shared<Sprite>(handIcon->texture, handIcon->rect, Vector2{61.f / 128, 104.f / 128}, "RubHand");
    Flat(hand, handSprite, static_cast<float>(handIcon->rect.width) / (0.6f * kPixelsPerUnit)).color = Color::Clear();
    hand.AddComponent<RubHand>().rubbed = [&lines, &lines2, taken]() mutable {
        return lines.Drawing || lines2.Drawing || taken();
    };

    gc.sellObjects.push_back(&root);
    return root;
}

}  // namespace content
