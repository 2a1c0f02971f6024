// The polishing machine on a flat test quad: counting, finishing, the brush
// at the mask's edges, what reaches the texture, and the frame step with
// real ray casts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "keys/preference_keys.h"
#include "polish_fixture.h"

namespace {

using namespace polish_test;
using platform::PointerAction;

void ExpectTextureShowsWorkingPixels(const PolishSet& p) {
    const auto& raw = p.machine->AlphaTexture()->Raw();
    const auto& work = p.machine->WorkingPixels();
    ASSERT_EQ(raw.size(), work.size());
    for (std::size_t k = 0; k < raw.size(); ++k)
        ASSERT_EQ(raw[k], platform::ToColor32(work[k])) << "pixel " << k % 32 << "," << k / 32;
}

TEST(PolishMachine, OnlyPixelsThatWereDirtyAreCounted) {
    GemIndexGuard gem(0);
    PolishSet p(32, [](PolishSet& s) {
        s.machine->maskTexture->SetPixel(5, 5, Color::Clear());
        s.machine->maskTexture->SetPixel(7, 5, Color{0, 0, 0, 1.f / 255.f});
    });
    p.machine->CleanColor(5, 5);
    EXPECT_EQ(p.machine->pixelsCleaned, 0);
    p.machine->CleanColor(6, 5);
    p.machine->CleanColor(6, 5);
    EXPECT_EQ(p.machine->pixelsCleaned, 1);
    // A pixel with a tiny but non-zero channel still counts as dirt.
    p.machine->CleanColor(7, 5);
    EXPECT_EQ(p.machine->pixelsCleaned, 2);
}

TEST(PolishMachine, WithoutAGemRubbingErasesButNeverMovesTheBar) {
    GemIndexGuard gem(-1);
    PolishSet p;
    for (float u = 0.1f; u < 1.f; u += 0.1f) p.machine->CleanPixels({u, 0.5f});
    EXPECT_TRUE(p.Clean(16, 16));
    EXPECT_EQ(p.machine->pixelsCleaned, 0);
    EXPECT_EQ(p.slider->Value(), 0.f);
    EXPECT_EQ(p.label->text, "");
    EXPECT_FALSE(p.engine.prefs.HasKey(keys::CurGem));
    EXPECT_FALSE(p.sell->interactable);
}

TEST(PolishMachine, FinishesOnceAndTheLabelKeepsItsText) {
    GemIndexGuard gem(1);
    // Finish at 10 % cleaned (30 - 20), while the bar reads 10 / 20.
    PolishSet p(32, [](PolishSet& s) { s.machine->referenceCleanPercentage = {40, 30}; });
    p.machine->CleanPixels({0.25f, 0.25f});  // 81 of 1024 pixels: 7 %
    EXPECT_EQ(p.label->text, "35%");
    EXPECT_NEAR(p.slider->Value(), 0.35f, 1e-6f);
    p.machine->CleanPixels({0.75f, 0.75f});  // finishes at the 103rd pixel
    const int atFinish = p.machine->pixelsCleaned;
    EXPECT_EQ(atFinish, 103);
    EXPECT_EQ(p.label->text, "50%");
    EXPECT_EQ(p.slider->Value(), 1.f);
    EXPECT_FALSE(p.engine.prefs.HasKey(keys::CurGem));  // stored at TAKE, with the payout
    EXPECT_EQ(GameController::CurGemIndex, -1);
    EXPECT_TRUE(p.sell->interactable);
    EXPECT_TRUE(p.sellAnimator->IsTriggerSet("Pulse"));
    EXPECT_EQ(p.outline->effectColor, Color::Hex(0x00ff00));
    EXPECT_TRUE(p.finish->ActiveSelf());
    // The clean mask replaced the dirt, and the rest of the stroke erased into it.
    EXPECT_TRUE(p.Clean(8, 24));
    // The target shape's own copy of its first material draws the dirt.
    auto& drawn = p.target->GetComponent<platform::MeshRenderer>()->sharedMaterials;
    EXPECT_EQ(drawn[0]->GetTexture("_SplashTex"), p.machine->AlphaTexture());

    p.engine.prefs.SetInt(keys::CurGem, 7);
    p.machine->CleanPixels({0.5f, 0.5f});
    EXPECT_EQ(p.machine->pixelsCleaned, atFinish);
    EXPECT_EQ(p.label->text, "50%");
    EXPECT_EQ(p.slider->Value(), 1.f);
    EXPECT_EQ(p.engine.prefs.GetInt(keys::CurGem), 7);
    ExpectTextureShowsWorkingPixels(p);
}

TEST(PolishMachine, BrushAtTheRightEdgeWrapsIntoTheNextRow) {
    GemIndexGuard gem(0);
    PolishSet p(32, [](PolishSet& s) {
        for (auto& e : s.logic->PolishMachinesList) e.eraserRadius = 1;
    });
    p.machine->CleanPixels({1.0f, 10.5f / 32.f});  // centre column 32 = column 0 of row 11
    EXPECT_TRUE(p.Clean(31, 10));  // x 31, y 10
    EXPECT_TRUE(p.Clean(0, 10));   // x 32, y 9
    EXPECT_TRUE(p.Clean(0, 11));   // x 32, y 10
    EXPECT_TRUE(p.Clean(0, 12));   // x 32, y 11
    EXPECT_TRUE(p.Clean(1, 11));   // x 33, y 10
    EXPECT_FALSE(p.Clean(31, 11));
    EXPECT_EQ(p.machine->pixelsCleaned, 5);
    ExpectTextureShowsWorkingPixels(p);
}

TEST(PolishMachine, BrushPositionsOutsideThePixelArrayAreSkipped) {
    GemIndexGuard gem(0);
    PolishSet p(32, [](PolishSet& s) { s.machine->referenceCleanPercentage = {100, 100}; });
    p.machine->CleanPixels({0.f, 0.f});
    // Of the 81 disc positions around (0, 0) only those with a flat index in
    // range count: y >= 1 anywhere on the disc, and y == 0 for x >= 0.
    int inRange = 0;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j)
            if (i * i + j * j <= 25 && i + j * 32 >= 0) ++inRange;
    EXPECT_EQ(p.machine->pixelsCleaned, inRange);
    EXPECT_TRUE(p.Clean(31, 0));  // x -1, y 1
    p.machine->CleanPixels({1.f, 1.f});
    p.machine->CleanPixels({-3.f, 7.f});
    p.machine->CleanPixels({std::numeric_limits<float>::quiet_NaN(), 0.5f});
    p.machine->CleanPixels({1e30f, -1e30f});
    p.machine->CleanColor(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    p.machine->CleanColor(-1, 0);
    p.machine->CleanColor(32, 31);  // flat index == pixel count
    ExpectTextureShowsWorkingPixels(p);
}

TEST(PolishMachine, EachStrokePublishesOnlyItsOwnSquare) {
    GemIndexGuard gem(0);
    PolishSet p(256, [](PolishSet& s) { s.machine->referenceCleanPercentage = {100, 100}; });
    p.machine->CleanPixels({0.5f, 0.5f});  // first stroke: a new texture goes up whole
    p.machine->CleanPixels({0.25f, 0.5f});
    platform::PixelRect r = p.machine->AlphaTexture()->LastAppliedRegion();
    EXPECT_EQ(r.x, 59);
    EXPECT_EQ(r.y, 123);
    EXPECT_EQ(r.width, 11);
    EXPECT_EQ(r.height, 11);
    // A stroke that erases nothing still publishes (once per frame on the stone).
    auto version = p.machine->AlphaTexture()->Version();
    p.machine->CleanPixels({0.25f, 0.5f});
    EXPECT_EQ(p.machine->AlphaTexture()->Version(), version + 1);
}

TEST(PolishMachine, FollowsThePointerAndRubsWhereItPresses) {
    GemIndexGuard gem(0);
    PolishSet p;
    Vector2 at = p.WindowPointOf({0.25f, 0.75f});
    p.engine.Pointer(PointerAction::Down, at.x, at.y);
    p.engine.Frames(1);
    EXPECT_TRUE(p.Clean(8, 24));
    EXPECT_FALSE(p.Clean(24, 8));
    EXPECT_TRUE(p.dust->IsPlaying());
    EXPECT_FALSE(p.hint->ActiveSelf());
    EXPECT_EQ(p.engine.prefs.GetInt(keys::PolishTutorial), 1);
    // The node sits on its own plane (z -1) right under the finger.
    Vector3 node = p.node->Position();
    EXPECT_NEAR(node.z, -1.f, 1e-5f);
    Vector3 screen = p.engine->MainCamera()->WorldToScreenPoint(node, p.engine->ScreenSize());
    EXPECT_NEAR(screen.x, at.x, 0.01f);
    EXPECT_NEAR(p.engine->ScreenSize().y - screen.y, at.y, 0.01f);
    // Machine 0 works from above: its down axis is turned onto the normal.
    Vector3 down = p.node->Rotation() * Vector3{0, -1, 0};
    EXPECT_NEAR(down.z, -1.f, 1e-5f);

    p.engine.Pointer(PointerAction::Up, at.x, at.y);
    p.engine.Frames(1);
    EXPECT_FALSE(p.dust->IsPlaying());
}

TEST(PolishMachine, OffTheStoneOnlyTheMachineMoves) {
    GemIndexGuard gem(0);
    PolishSet p;
    p.target->SetTag("Untagged");
    Vector2 at = p.WindowPointOf({0.5f, 0.5f});
    p.engine.Pointer(PointerAction::Down, at.x, at.y);
    p.engine.Frames(1);
    EXPECT_EQ(p.machine->pixelsCleaned, 0);
    EXPECT_TRUE(p.hint->ActiveSelf());
    EXPECT_EQ(p.node->LocalRotation(), platform::Quaternion::Identity());
    EXPECT_NEAR(p.node->Position().x, 0.f, 1e-4f);

    // Released while off the stone: the dust goes on until a frame on the
    // stone with the button up.
    p.target->SetTag("Player");
    p.engine.Frames(1);
    ASSERT_TRUE(p.dust->IsPlaying());
    Vector2 off = p.WindowPointOf({2.f, 0.5f});
    p.engine.Pointer(PointerAction::Move, off.x, off.y);
    p.engine.Pointer(PointerAction::Up, off.x, off.y);
    p.engine.Frames(2);
    EXPECT_TRUE(p.dust->IsPlaying());
    p.engine.Pointer(PointerAction::Move, at.x, at.y);
    p.engine.Frames(1);
    EXPECT_FALSE(p.dust->IsPlaying());
}

TEST(PolishMachine, ShowsTheCurrentMachineOfTheCatalogue) {
    PolishSet p(32, [](PolishSet& s) { s.engine.prefs.SetInt(keys::CurMachineId, 2); });
    platform::SceneObject* shown = p.machine->CurrentMachineGO;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Name(), "Machine2");
    EXPECT_EQ(shown->Parent(), p.node);
    EXPECT_TRUE(shown->ActiveInHierarchy());
    EXPECT_EQ(shown->LocalPosition(), (Vector3{0, 1, 0}));
    Vector3 fwd = shown->Rotation() * Vector3::Forward();
    EXPECT_NEAR(fwd.z, 1.f, 1e-5f);
    EXPECT_FALSE(p.machine->IsHorizontalMachine());

    platform::Ref<platform::SceneObject> oldModel = shown;
    p.machine->GetCurMachineFromEditor = true;
    p.machine->CurrentMachine = 1;
    p.machine->InitPolishMachine();
    p.engine.Frames(1);
    EXPECT_FALSE(oldModel);
    EXPECT_EQ(p.machine->CurrentMachineGO->Name(), "Machine1");
    EXPECT_TRUE(p.machine->IsHorizontalMachine());

    p.machine->CurrentMachine = 9;
    p.machine->InitPolishMachine();
    EXPECT_EQ(p.machine->CurrentMachineGO->Name(), "Machine0");
}

}  // namespace
