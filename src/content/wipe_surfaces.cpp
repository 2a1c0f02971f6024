#include "content/wipe_surfaces.h"

#include <algorithm>
#include <cmath>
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

constexpr int W = WipeSurfacePictures::kWidth, H = WipeSurfacePictures::kHeight;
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

// Smooth value noise from a hash of the lattice: the same picture every run.
float Lattice(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}
float Noise(float x, float y, int seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * fx;
    float b = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * fx;
    return a + (b - a) * fy;
}
float Fractal(float x, float y, int seed) {
    return 0.55f * Noise(x / 24, y / 24, seed) + 0.3f * Noise(x / 9, y / 9, seed + 1) + 0.15f * Noise(x / 3, y / 3, seed + 2);
}

// Rounded-rectangle coverage of a pixel, so every layer shares the surface's outline.
float Inside(int x, int y, float radius) {
    float qx = std::fabs(static_cast<float>(x) + 0.5f - W / 2.f) - (W / 2.f - radius);
    float qy = std::fabs(static_cast<float>(y) + 0.5f - H / 2.f) - (H / 2.f - radius);
    float d = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// Dust: white where it lies thick, grey where thin (the layer's material tints it).
std::shared_ptr<Texture> PaintDustMask(int seed) {
    std::vector<Color> px(static_cast<std::size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float v = std::clamp(0.62f + 0.55f * Fractal(static_cast<float>(x), static_cast<float>(y), seed), 0.f, 1.f);
            float c = v * Inside(x, y, 18);
            px[static_cast<std::size_t>(x + y * W)] = {c, c, c, 1};
        }
    auto t = std::make_shared<Texture>(W, H, "DustMask");
    t->SetPixels(px);
    t->Apply();
    return t;
}

// Tarnish: a dull green-grey film with blotches, mostly opaque.
std::shared_ptr<Texture> PaintTarnish() {
    std::vector<Color> px(static_cast<std::size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float n = Fractal(static_cast<float>(x) * 1.7f, static_cast<float>(y) * 1.7f, 41);
            px[static_cast<std::size_t>(x + y * W)] = {0.30f + 0.16f * n, 0.34f + 0.14f * n, 0.27f + 0.08f * n,
                                                      (0.80f + 0.2f * n) * Inside(x, y, 18)};
        }
    auto t = std::make_shared<Texture>(W, H, "Tarnish");
    t->SetPixels(px);
    t->Apply();
    return t;
}

// What the hallmark plaque hides: a polished gold plate with a star in a
// ring. The pictures under the dust and the frames are painted at half the
// mask's resolution (they are only ever seen, never erased), so building
// them at the first level costs a quarter as much.
constexpr float kPic = 0.5f;
constexpr int PW = static_cast<int>(W * kPic), PH = static_cast<int>(H * kPic);

std::shared_ptr<Sprite> PaintGoldPlate() {
    const float k = kPic, w = PW, h = PH;
    Painter p(PW, PH);
    p.RoundedBox(0, 0, w, h, 18 * k, Color::Hex(0xa8741a));
    p.RoundedBox(6 * k, 6 * k, w - 6 * k, h - 6 * k, 14 * k, Color::Hex(0xffd25e));
    p.RoundedBox(14 * k, 14 * k, w - 14 * k, h - 14 * k, 10 * k, Color::Hex(0xf4b93b));
    p.Ring(w / 2, h / 2, 58 * k, 7 * k, Color::Hex(0xfff1b8));
    p.Star(w / 2, h / 2, 44 * k, 19 * k, Color::Hex(0xfff7d6));
    p.Star(w / 2, h / 2, 34 * k, 14 * k, Color::Hex(0xffffff));
    for (float x : {30 * k, w - 30 * k})
        for (float y : {30 * k, h - 30 * k}) p.Disc(x, y, 6 * k, Color::Hex(0xa8741a));
    p.Line(44 * k, h / 2, 78 * k, h / 2, 4 * k, Color::Hex(0xfff1b8));
    p.Line(w - 78 * k, h / 2, w - 44 * k, h / 2, 4 * k, Color::Hex(0xfff1b8));
    return p.ToSprite("GoldPlate");
}

// Fills a polygon (points in pixels) with 4x4 supersampling.
void FillPolygon(Texture& t, const std::vector<Vector2>& poly, Color c) {
    auto inside = [&](float px, float py) {
        bool in = false;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].y > py) != (poly[j].y > py) &&
                px < (poly[j].x - poly[i].x) * (py - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                in = !in;
        return in;
    };
    float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
    for (Vector2 q : poly) lx = std::min(lx, q.x), ly = std::min(ly, q.y), hx = std::max(hx, q.x), hy = std::max(hy, q.y);
    const int x0 = std::max(0, static_cast<int>(lx)), x1 = std::min(t.Width() - 1, static_cast<int>(hx) + 1);
    const int y0 = std::max(0, static_cast<int>(ly)), y1 = std::min(t.Height() - 1, static_cast<int>(hy) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            if (!hits) continue;
            float a = c.a * static_cast<float>(hits) / 16.f;
            Color d = t.GetPixel(x, y);
            float out = a + d.a * (1 - a);
            auto mix = [&](float s, float dd) { return out > 0 ? (s * a + dd * d.a * (1 - a)) / out : 0.f; };
            t.SetPixel(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), out});
        }
}

// What the grime hides: a velvet card with a cut gem on it.
std::shared_ptr<Sprite> PaintGemCard() {
    const float k = kPic, w = PW, h = PH;
    Painter p(PW, PH);
    p.RoundedBox(0, 0, w, h, 18 * k, Color::Hex(0x1c2a6b));
    p.RoundedBox(8 * k, 8 * k, w - 8 * k, h - 8 * k, 13 * k, Color::Hex(0x2f49b8));
    p.Ring(w / 2, h / 2, 64 * k, 3 * k, Color::Hex(0x8fb3ff, 0.6f));
    std::shared_ptr<Sprite> s = p.ToSprite("GemCard");
    Texture& t = *s->texture;
    const float cx = w / 2, cy = h / 2 - 6 * k;
    auto at = [&](float dx, float dy) { return Vector2{cx + dx * k, cy + dy * k}; };
    // A brilliant seen from the side: crown above the girdle, pavilion below.
    FillPolygon(t, {at(-62, 14), at(-34, 44), at(34, 44), at(62, 14)}, Color::Hex(0x9be7ff));
    FillPolygon(t, {at(-62, 14), at(62, 14), at(0, -52)}, Color::Hex(0x4fc3f7));
    FillPolygon(t, {at(-34, 44), at(0, 14), at(34, 44)}, Color::Hex(0xe1f8ff));
    FillPolygon(t, {at(-62, 14), at(-20, 14), at(0, -52)}, Color::Hex(0x2a9fd6));
    FillPolygon(t, {at(20, 14), at(62, 14), at(0, -52)}, Color::Hex(0x7dd6ff));
    t.Apply();
    return s;
}
// Painted once per process and shared read-only: the erasers work on copies.
std::shared_ptr<Texture> DustMask(int seed) {
    return platform::BuiltOnce::Get<Texture>(platform::KeyOf("wipe-dust", seed), [seed] { return PaintDustMask(seed); });
}
std::shared_ptr<Texture> Tarnish() { return platform::BuiltOnce::Get<Texture>("wipe-tarnish", [] { return PaintTarnish(); }); }
std::shared_ptr<Sprite> GoldPlate() { return platform::BuiltOnce::Get<Sprite>("wipe-gold-plate", [] { return PaintGoldPlate(); }); }
std::shared_ptr<Sprite> GemCard() { return platform::BuiltOnce::Get<Sprite>("wipe-gem-card", [] { return PaintGemCard(); }); }

// The surfaces' frames: a rim round each, so they read as objects on show.
std::shared_ptr<Sprite> PaintFrame(Color rim, Color inner) {
    const float k = kPic, w = (W + 16) * k, h = (H + 16) * k;
    Painter p(static_cast<int>(w), static_cast<int>(h));
    p.RoundedBox(0, 0, w, h, 24 * k, rim);
    p.RoundedBox(4 * k, 4 * k, w - 4 * k, h - 4 * k, 21 * k, inner);
    p.RoundedBox(8 * k, 8 * k, w - 8 * k, h - 8 * k, 18 * k, rim);
    return p.ToSprite("Frame");
}
std::shared_ptr<Sprite> Frame(const std::string& key, Color rim, Color inner) {
    return platform::BuiltOnce::Get<Sprite>(platform::KeyOf("wipe-frame", key), [&] { return PaintFrame(rim, inner); });
}

std::shared_ptr<Sprite> BrassFrame() { return Frame("brass", Color::Hex(0x6e4a1c), Color::Hex(0xc79a4a)); }
std::shared_ptr<Sprite> WoodFrame() { return Frame("wood", Color::Hex(0x3b2414), Color::Hex(0x8a5a33)); }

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
void Behind(SceneObject& surface, std::string name, float depth, std::shared_ptr<Sprite> sprite) {
    SceneObject& o = surface.AddChild(std::move(name));
    o.SetLocalPosition({0, 0, depth});
    Flat(o, std::move(sprite), kPic);
}

// A surface's object above the gem at `x`, kept at a point of the screen
// (`anchorX` across, the same height for both), in its frame and over the
// picture it hides; the caller puts on the layers that come off.
SceneObject& Surface(SceneObject& root, std::string name, float x, float anchorX, std::shared_ptr<Sprite> frame,
                     std::string pictureName, std::shared_ptr<Sprite> picture) {
    SceneObject& surface = root.AddChild(std::move(name));
    surface.SetLocalPosition({x, 4.2f, 0.6f});
    surface.AddComponent<ScreenAnchor>().anchor = {anchorX, 0.72f};  // clear below the RESET button
    Behind(surface, "Frame", 0.04f, std::move(frame));
    Behind(surface, std::move(pictureName), 0.02f, std::move(picture));
    return surface;
}

}  // namespace

void PaintWipeSurfaces() {
    DustMask(7);
    DustMask(23);
    Tarnish();
    GoldPlate();
    GemCard();
    BrassFrame();
    WoodFrame();
}

SceneObject& AddWipeSurfaces(Scene& scene, GameController& gc) {
    SceneObject& root = scene.CreateObject("WipeSurfaces");

    // Left: the hallmark plaque, dust over tarnish over gold.
    SceneObject& plaque = Surface(root, "HallmarkPlaque", -0.8f, 0.3f, BrassFrame(), "GoldPlate", GoldPlate());
    auto tarnish = std::make_shared<Material>("Tarnish", Shading::Unlit, Color::White());
    auto dust = std::make_shared<Material>("PlaqueDust", Shading::Unlit, Color::Hex(0xc9b79c));
    std::shared_ptr<Texture> plaqueMask = DustMask(7);
    auto& plaqueLayers = Flat(plaque, Sprite::Whole(plaqueMask, "PlaqueDust"));
    plaqueLayers.materials = {tarnish, dust};
    plaque.AddComponent<BoxCollider2D>().size = {kWorldWidth, H / kPixelsPerUnit};
    auto& lines2 = plaque.AddComponent<DrawLines2>();
    lines2.maskTexture = plaqueMask;
    lines2.cleanInitialTexture = Tarnish();
    plaque.AddComponent<PlaqueWiper>().shine = &Shine(plaque);

    // Right: the gem card under a grey-brown grime.
    SceneObject& card = Surface(root, "GemCard", 0.8f, 0.7f, WoodFrame(), "Picture", GemCard());
    auto grime = std::make_shared<Material>("CardGrime", Shading::Unlit, Color::Hex(0x9a8f80));
    std::shared_ptr<Texture> cardMask = DustMask(23);
    auto& cardLayer = Flat(card, Sprite::Whole(cardMask, "CardGrime"));
    cardLayer.materials = {grime};
    card.AddComponent<BoxCollider2D>().size = {kWorldWidth, H / kPixelsPerUnit};
    auto& lines = card.AddComponent<DrawLines>();
    lines.maskTexture = cardMask;
    lines.material = grime;

    gc.sellObjects.push_back(&root);
    return root;
}

}  // namespace content
