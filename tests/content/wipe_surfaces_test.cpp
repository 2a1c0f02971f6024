// The sell step's dusty surfaces as the game builds them: nothing starts
// wiped, the card's gem wears the level's colour, and the invitations to rub
// (the sweep of light, the hand) show until a finger or TAKE ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "polish/draw_lines.h"
#include "polish/draw_lines2.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

class WipeSurfaces : public testing_support::GameFixture {
protected:
    void StartSellStep() {
        StartLevel();
        for (SceneObject* o : Gc().sharpObjects) o->Hide();
        Gc().CheckCutQuality(Gc().RefStoneVolume());
        Gc().InitSellStep();
        Frames(2);
    }
    SceneObject& Surface(const char* name) { return *t->Find("WipeSurfaces")->FindChild(name); }
    float Alpha(SceneObject& surface, const char* hint) {
        return surface.FindChild(hint)->GetComponent<SpriteRenderer>()->color.a;
    }
    // The strongest each hint shows over `frames` frames.
    struct Shown {
        float cardSweep = 0, plaqueSweep = 0, hand = 0;
    };
    Shown Watch(int frames) {
        Shown s;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            s.cardSweep = std::max(s.cardSweep, Alpha(Surface("GemCard"), "RubInvite"));
            s.plaqueSweep = std::max(s.plaqueSweep, Alpha(Surface("HallmarkPlaque"), "RubInvite"));
            s.hand = std::max(s.hand, Alpha(Surface("GemCard"), "RubHand"));
        }
        return s;
    }
    void Rub(SceneObject& surface) {
        Vector3 s = t->MainCamera()->WorldToScreenPoint(surface.Position(), t->ScreenSize());
        const float y = t->ScreenSize().y - s.y;
        t.Pointer(PointerAction::Down, s.x - 20, y);
        Frames(1);
        t.Pointer(PointerAction::Move, s.x + 20, y);
        Frames(1);
        t.Pointer(PointerAction::Up, s.x + 20, y);
        Frames(1);
    }
};

TEST_F(WipeSurfaces, StartUnwipedWithTheCardsGemInTheLevelsColour) {
    StartSellStep();
    // The eraser's mark is opaque black: a dust mask showing it anywhere
    // inside the outline would start partly wiped (and count as cleaned).
    auto unwiped = [](const std::vector<Color>& px, const std::string& what) {
        for (int y = 18; y < 176 - 18; ++y)
            for (int x = 18; x < 256 - 18; ++x) {
                const Color& c = px[static_cast<std::size_t>(x + y * 256)];
                ASSERT_GT(std::max({c.r, c.g, c.b}), 0.f) << what << " at " << x << ", " << y;
            }
    };
    unwiped(Surface("GemCard").GetComponent<DrawLines>()->WorkingPixels(), "card");
    unwiped(Surface("HallmarkPlaque").GetComponent<DrawLines2>()->MaskPixels(), "plaque");

    auto materials = Gc().GetStoneMaterials();
    ASSERT_FALSE(materials.empty());
    Color gem = Surface("GemCard").FindChild("CardGem")->GetComponent<SpriteRenderer>()->color;
    EXPECT_EQ(gem, (Color{materials[0]->color.r, materials[0]->color.g, materials[0]->color.b, 1}));
}

TEST_F(WipeSurfaces, InviteARubUntilAFingerOrTakeEndsItForGood) {
    struct Case {
        const char* what;
        const char* rubbed;  // the surface rubbed, or null for TAKE pressed
    };
    for (const Case& c : {Case{"a rub on the card", "GemCard"}, Case{"a rub on the plaque", "HallmarkPlaque"},
                          Case{"TAKE pressed", nullptr}}) {
        StartSellStep();
        Shown before = Watch(64 * 3);
        EXPECT_GT(before.cardSweep, 0.f) << c.what;
        EXPECT_GT(before.plaqueSweep, 0.f) << c.what;
        EXPECT_GT(before.hand, 0.f) << c.what;
        if (c.rubbed) Rub(Surface(c.rubbed));
        else Tap(Gc().takeCashButton->Object());
        Shown after = Watch(64 * 3);
        EXPECT_EQ(after.hand, 0.f) << c.what;
        // The sweep goes from the rubbed surface only, while it is still on
        // the untouched one; TAKE ends both.
        const std::string rubbed = c.rubbed ? c.rubbed : "";
        EXPECT_EQ(after.cardSweep > 0, rubbed == "HallmarkPlaque") << c.what << ": the card's sweep";
        EXPECT_EQ(after.plaqueSweep > 0, rubbed == "GemCard") << c.what << ": the plaque's sweep";
        TearDown();
        SetUp();
    }
}

}  // namespace
