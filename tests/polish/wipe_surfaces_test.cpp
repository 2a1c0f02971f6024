// The flat erasers on a headless engine: a camera looking at a 2 x 1 unit
// surface whose mask is 40 x 20 pixels (20 pixels to a unit), touched through
// the real pointer path (the pointer's ray meets the surface's plane, the 2D
// point test finds its collider).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "polish/draw_lines.h"
#include "polish/draw_lines2.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

constexpr int W = 40, H = 20, R = 3;
using PixelSet = std::set<std::pair<int, int>>;

std::shared_ptr<Texture> Filled(Color c) {
    auto t = std::make_shared<Texture>(W, H, "mask");
    t->SetPixels(std::vector<Color>(W * H, c));
    t->Apply();
    return t;
}

// The pixels within R of the segment a-b (of the point b when a == b).
PixelSet Band(std::pair<int, int> a, std::pair<int, int> b) {
    PixelSet out;
    double dx = b.first - a.first, dy = b.second - a.second, len2 = dx * dx + dy * dy;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            double s = len2 > 0 ? std::clamp(((x - a.first) * dx + (y - a.second) * dy) / len2, 0.0, 1.0) : 0.0;
            double ex = x - (a.first + s * dx), ey = y - (a.second + s * dy);
            if (ex * ex + ey * ey <= R * R) out.insert({x, y});
        }
    return out;
}

PixelSet Where(const std::vector<Color>& px, Color c) {
    PixelSet out;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (px[static_cast<std::size_t>(x + y * W)] == c) out.insert({x, y});
    return out;
}

class Wipe : public ::testing::Test {
protected:
    // Surface "A" at the origin; with `second`, a surface "B" right beside it.
    void Build(bool twoLayers, bool second = false, bool eraseOnHit = true) {
        t->RegisterScene("wipe", [=, this](Scene& s) {
            SceneObject& cam = s.CreateObject("Main Camera");
            cam.AddComponent<Camera>();
            cam.SetLocalPosition({0.3f, 0.2f, -10});  // a little off-centre: the plane, not the camera, decides
            auto surface = [&](const char* name, float x) -> SceneObject& {
                SceneObject& o = s.CreateObject(name);
                o.SetLocalPosition({x, 0, 0});
                auto& r = o.AddComponent<SpriteRenderer>();
                r.pixelsPerUnit = 20;
                o.AddComponent<BoxCollider2D>().size = {2, 1};
                return o;
            };
            SceneObject& a = surface("A", 0);
            if (twoLayers) {
                auto& d = a.AddComponent<DrawLines2>();
                d.eraserDiameter = R;
                d.maskTexture = Filled(Color::White());
                d.cleanInitialTexture = Filled(Color{0.4f, 0.5f, 0.3f, 0.9f});
                lines2 = &d;
            } else {
                auto& d = a.AddComponent<DrawLines>();
                d.eraserDiameter = R;
                d.maskTexture = Filled(Color::White());
                d.material = std::make_shared<Material>("dust", Shading::Unlit);
                lines = &d;
            }
            if (second) {
                auto& d = surface("B", 2.f).AddComponent<DrawLines>();
                d.eraserDiameter = R;
                d.maskTexture = Filled(Color::White());
                other = &d;
            }
        });
        t->LoadScene("wipe");
        if (twoLayers) {
            auto layers = std::vector<std::shared_ptr<Material>>{std::make_shared<Material>("clean", Shading::Unlit),
                                                                 std::make_shared<Material>("dust", Shading::Unlit)};
            DrawLines2::SetMaterials(layers);
            if (eraseOnHit) lines2->PointerHit().Join([this] { lines2->UpdateTexture(); });
        }
        t.Frames(1);
    }
    // Window pixels of the middle of mask pixel (x, y) of surface A.
    Vector2 AtPixel(float x, float y) {
        Vector3 world{-1.f + (x + 0.5f) / 20.f, -0.5f + (y + 0.5f) / 20.f, 0};
        Vector3 s = t->MainCamera()->WorldToScreenPoint(world, t->ScreenSize());
        return {s.x, t->ScreenSize().y - s.y};
    }
    void Press(PointerAction a, Vector2 p) {
        t.Pointer(a, p.x, p.y);
        t.Frames(1);
    }
    const std::vector<Color>& Mask() { return lines ? lines->WorkingPixels() : lines2->MaskPixels(); }
    PixelSet Erased() { return Where(Mask(), Color{0, 0, 0, 1}); }

    testing_support::TestEngine t;
    DrawLines* lines = nullptr;
    DrawLines* other = nullptr;
    DrawLines2* lines2 = nullptr;
};

// Each case is a pointer path over surface A, given in mask pixels
// (negative y: off the surface), and the pixels it must leave erased.
TEST_F(Wipe, StrokesEraseBandsBetweenConsecutiveFramesPixels) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> path;  // down at the first, moves after, up at the end
        PixelSet erased;
    };
    PixelSet joined = Band({5, 10}, {35, 10});
    PixelSet bent = Band({5, 4}, {20, 15});
    for (auto p : Band({20, 15}, {34, 15})) bent.insert(p);
    PixelSet corner;
    for (auto p : Band({0, 0}, {0, 0})) corner.insert(p);
    Case cases[] = {
        {"a tap erases one disc", {{20, 10}}, Band({20, 10}, {20, 10})},
        {"a fast drag leaves a continuous band", {{5, 10}, {35, 10}}, joined},
        {"leaving and coming back joins exit and entry", {{5, 10}, {20, -30}, {35, 10}}, joined},
        {"a bent stroke is two joined bands", {{5, 4}, {20, 15}, {34, 15}}, bent},
        {"a pointer held still changes nothing after its first frame", {{20, 10}, {20, 10}, {20, 10}}, Band({20, 10}, {20, 10})},
        {"at a corner only the band's part inside the mask goes", {{0, 0}}, corner},
    };
    for (const Case& c : cases) {
        Build(false);
        for (std::size_t i = 0; i < c.path.size(); ++i)
            Press(i == 0 ? PointerAction::Down : PointerAction::Move, AtPixel(c.path[i].first, c.path[i].second));
        Press(PointerAction::Up, AtPixel(c.path.back().first, c.path.back().second));
        EXPECT_EQ(Erased(), c.erased) << c.what;
        // Only the band's rectangle is published, yet the texture always equals the whole array.
        const auto& raw = lines->WorkingTexture()->Raw();
        for (std::size_t k = 0; k < raw.size(); ++k) ASSERT_EQ(raw[k], ToColor32(Mask()[k])) << c.what << ", pixel " << k;
    }
}

TEST_F(Wipe, ASecondStrokeStartsAfreshAndAMissErasesNothing) {
    Build(false);
    Press(PointerAction::Down, AtPixel(6, 6));
    Press(PointerAction::Up, AtPixel(6, 6));
    Press(PointerAction::Down, AtPixel(30, 14));
    Press(PointerAction::Up, AtPixel(30, 14));
    PixelSet two = Band({6, 6}, {6, 6});
    for (auto p : Band({30, 14}, {30, 14})) two.insert(p);
    EXPECT_EQ(Erased(), two) << "two discs, no band between the strokes";
    Press(PointerAction::Down, AtPixel(20, -40));
    Press(PointerAction::Up, AtPixel(20, -40));
    EXPECT_EQ(Erased(), two);
}

TEST_F(Wipe, BesideSurfacesEachEraseOnlyWhatTheFingerTouchesOnThem) {
    Build(false, true);
    Press(PointerAction::Down, AtPixel(20, 10));
    Press(PointerAction::Up, AtPixel(20, 10));
    EXPECT_EQ(Erased(), Band({20, 10}, {20, 10}));
    EXPECT_TRUE(Where(other->WorkingPixels(), Color{0, 0, 0, 1}).empty()) << "the other surface's collider was not touched";
}

TEST_F(Wipe, TheTwoLayerWiperErasesBothLayersWhenItsOwnerAsks) {
    Build(true);
    EXPECT_EQ(lines2->cleanMaterial->name, "clean") << "the first material is the clean layer";
    EXPECT_EQ(lines2->alphaMaterial->name, "dust") << "the second shows the mask";
    Press(PointerAction::Down, AtPixel(6, 10));
    Press(PointerAction::Move, AtPixel(30, 10));
    Press(PointerAction::Up, AtPixel(30, 10));
    PixelSet band = Band({6, 10}, {30, 10});
    EXPECT_EQ(Erased(), band);
    EXPECT_EQ(Where(lines2->CleanPixels(), Color::Clear()), band) << "the clean layer goes transparent in the same band";
    // A new stroke starts with a disc, not a band from where the last one ended.
    Press(PointerAction::Down, AtPixel(20, 3));
    Press(PointerAction::Up, AtPixel(20, 3));
    for (auto p : Band({20, 3}, {20, 3})) band.insert(p);
    EXPECT_EQ(Erased(), band);
    EXPECT_EQ(lines2->alphaMaterial->GetTexture("_SplashTex"), lines2->MaskWorkingTexture());
    EXPECT_EQ(lines2->cleanMaterial->GetTexture("_MainTex"), lines2->CleanWorkingTexture());
}

TEST_F(Wipe, TheTwoLayerWiperAloneOnlyFollowsTheStroke) {
    Build(true, false, false);
    Press(PointerAction::Down, AtPixel(20, 10));
    EXPECT_TRUE(lines2->Drawing);
    EXPECT_TRUE(Erased().empty());
    Press(PointerAction::Up, AtPixel(20, 10));
    EXPECT_FALSE(lines2->Drawing);
}

TEST(PointTest2D, ATurnedBoxReportsItselfTheHitAndItsWorldBounds) {
    testing_support::TestEngine t;
    BoxCollider2D* box = nullptr;
    t->RegisterScene("flat", [&](Scene& s) {
        SceneObject& o = s.CreateObject("Turned");
        o.SetLocalPosition({1, 2, 0});
        o.SetLocalEulerAngles({0, 0, 45});
        o.SetLocalScale({2, 2, 1});
        box = &o.AddComponent<BoxCollider2D>();
        box->size = {1, 1};
        s.CreateObject("Behind").AddComponent<BoxCollider2D>().size = {10, 10};
        t->Find("Behind")->SetLocalPosition({0, 0, 5});
    });
    t->LoadScene("flat");
    PointHit2D hit = OverlapPoint2D(*t, {1.5f, 2.2f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, box) << "the nearer of two boxes";
    EXPECT_EQ(hit.point, (Vector2{1.5f, 2.2f}));
    const float half = std::sqrt(2.f);  // a 2 x 2 square turned by 45 degrees
    EXPECT_NEAR(hit.bounds.min.x, 1 - half, 1e-5f);
    EXPECT_NEAR(hit.bounds.max.y, 2 + half, 1e-5f);
    // Inside the bounds' corner but outside the turned square: only the big box behind.
    EXPECT_EQ(OverlapPoint2D(*t, {1 - half + 0.1f, 2 - half + 0.1f}).collider, t->Find("Behind")->GetComponent<BoxCollider2D>());
}

}  // namespace
