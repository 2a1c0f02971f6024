// The glints over the dirt that is left: when they come (rubbing that gains
// nothing for a while), where (dirty texels facing the camera), and when
// they go (any progress, the finish, the far side of the gem).
#include <gtest/gtest.h>

#include "platform/engine/ui/ui.h"
#include "polish/dirt_glints.h"
#include "polish_fixture.h"

namespace {

using namespace polish_test;

// Only the quad's upper-left quarter is dirty: of its two triangles, the one
// whose texture centre (1/3, 2/3) lies there is the only place to glint.
struct GlintSet {
    GemIndexGuard gem{0};
    PolishSet p{32, [](PolishSet& s) {
                    for (int y = 0; y < 32; ++y)
                        for (int x = 0; x < 32; ++x)
                            if (x >= 16 || y < 16) s.machine->maskTexture->SetPixel(x, y, Color::Clear());
                }};
    DirtGlints* glints = nullptr;
    platform::SceneObject* marker = nullptr;

    GlintSet() {
        auto& canvas = p.engine->Find("UI")->AddChild("Canvas");
        canvas.AddComponent<platform::UiCanvas>();
        auto& layer = canvas.AddChild("Layer");
        auto& rect = layer.AddComponent<platform::UiRect>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.size = {0, 0};
        marker = &layer.AddChild("Glint");
        marker->AddComponent<platform::UiRect>().size = {40, 40};
        marker->Hide();
        glints = &p.node->AddComponent<DirtGlints>();
        glints->machine = p.machine;
        glints->markers = {marker, nullptr};
    }
    void Wait(float seconds) { p.engine.Frames(static_cast<int>(seconds * 60.f + 0.5f), 1.f / 60); }
};

TEST(DirtGlints, ComeAfterTwoSecondsWithoutProgressOverTheDirtLeft) {
    GlintSet g;
    g.Wait(1.8f);
    EXPECT_FALSE(g.marker->ActiveSelf());
    g.Wait(0.4f);
    ASSERT_TRUE(g.glints->Showing());
    ASSERT_EQ(g.glints->Spots().size(), 1u);
    Vector3 spot = g.glints->Spots()[0].local;
    EXPECT_NEAR(spot.x, -2.f / 3.f, 1e-4f);
    EXPECT_NEAR(spot.y, 2.f / 3.f, 1e-4f);
    ASSERT_TRUE(g.marker->ActiveSelf());
    // The marker stands over that point of the quad on the screen.
    Vector2 over = g.p.WindowPointOf({1.f / 3.f, 2.f / 3.f});
    platform::ScreenRect r = platform::UiSystem::RectOf(*g.marker, g.p.engine->ScreenSize());
    EXPECT_NEAR(r.Center().x, over.x, 1.5f);
    EXPECT_NEAR(g.p.engine->ScreenSize().y - r.Center().y, over.y, 1.5f);
}

TEST(DirtGlints, GoWithAnyProgressAndComeBackOnlyAfterAnotherStall) {
    GlintSet g;
    g.Wait(2.2f);
    ASSERT_TRUE(g.marker->ActiveSelf());
    g.p.machine->CleanColor(3, 20);  // dirty
    g.Wait(1.f / 60);
    EXPECT_FALSE(g.marker->ActiveSelf());
    g.Wait(1.8f);
    EXPECT_FALSE(g.marker->ActiveSelf());
    g.Wait(0.4f);
    EXPECT_TRUE(g.marker->ActiveSelf());
}

TEST(DirtGlints, NeverAfterTheFinishNorOnTheFarSide) {
    {
        GlintSet g;
        GameController::CurGemIndex = -1;  // as the finish leaves it
        g.Wait(3.f);
        EXPECT_FALSE(g.marker->ActiveSelf());
    }
    {
        GlintSet g;
        g.p.target->SetLocalRotation(platform::Quaternion::AngleAxis(180, {0, 1, 0}));
        EXPECT_TRUE(g.glints->FindSpots().empty());
        g.Wait(3.f);
        EXPECT_FALSE(g.marker->ActiveSelf());
    }
}

}  // namespace
