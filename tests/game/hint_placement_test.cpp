// The hints on every screen shape the game is made for: the grinding hint's
// lines and hand, and the polishing hint, never over the stone or the gem as
// the camera draws them, and the hand the size of a thumb; the hint steady
// while the stone goes down, and gone at the first press.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "game/game_controller.h"
#include "game/hint_placement.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/ui/ui.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"

using namespace platform;

namespace {

// Every vertex of the object's mesh through the camera: what is drawn.
ScreenRect Drawn(Engine& e, const SceneObject& o) {
    auto* mc = o.GetComponent<MeshComponent>();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (Vector3 p : mc->mesh->Positions()) {
        Vector3 s = e.MainCamera()->WorldToScreenPoint(o.TransformPoint(p), e.ScreenSize());
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(HintPlacement, ClearOfTheStoneAndTheGemFrom16x9To21x9WithAThumbSizedHand) {
    const Vector2 screens[] = {{1080, 1920}, {1080, 2160}, {1080, 2400}, {1080, 2520}, {720, 1280}};
    for (Vector2 size : screens)
        for (bool polishing : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) +
                         (polishing ? " polishing" : " grinding"));
            testing_support::ResetClassLevelState();
            testing_support::TestEngine t(size);
            testing_support::StartGameScene(t);
            GameController& gc = *GameController::Instance.Get();
            if (polishing) gc.InitPolishStep();
            t.Frames(64 * 6, 1.f / 64);  // idle: the hint is up, the camera settled
            SceneObject* hint = polishing ? gc.polishTutorial : gc.swipeToPlayHint;
            ASSERT_TRUE(hint->ActiveInHierarchy());
            ScreenRect stone = Drawn(*t, polishing ? *gc.stoneReference : *gc.stone);
            ASSERT_GT(stone.height, 0);
            for (const char* part : {"Text", "Text2", "Hand"}) {
                SceneObject* o = hint->FindChild(part);
                if (!o) continue;
                ScreenRect r = UiSystem::RectOf(*o, size);
                EXPECT_FALSE(Overlap(r, stone)) << part << " at y " << r.y << ".." << r.y + r.height << ", the stone "
                                                << stone.y << ".." << stone.y + stone.height;
                EXPECT_GE(r.x, 0) << part;
                EXPECT_LE(r.x + r.width, size.x + 0.5f) << part;
            }
            if (SceneObject* hand = hint->FindChild("Hand")) {
                EXPECT_GE(UiSystem::RectOf(*hand, size).width, 0.2f * size.x) << "a thumb, not a fingernail";
            }
        }
    testing_support::ResetClassLevelState();
}

// GRIND held lowers the stone onto the wheel; the hint keeps to the band
// above where the stone rests instead of following it down.
TEST(HintPlacement, StaysPutWhileTheStoneIsLowered) {
    testing_support::ResetClassLevelState();
    testing_support::TestEngine t({1080, 1920});
    testing_support::StartGameScene(t);
    GameController& gc = *GameController::Instance.Get();
    t.Frames(64 * 6, 1.f / 64);
    SceneObject& hint = *gc.swipeToPlayHint;
    ASSERT_TRUE(hint.ActiveInHierarchy());
    const ScreenRect atRest = UiSystem::RectOf(hint, t->ScreenSize());
    const ScreenRect hand = UiSystem::RectOf(*hint.FindChild("Hand"), t->ScreenSize());
    Vector3 p = gc.stone->LocalPosition();
    gc.stone->SetLocalPosition({p.x, p.y - 1.2f, p.z});
    for (HintPlacement* place : gc.Object().GetComponents<HintPlacement>()) place->Place();
    const ScreenRect lowered = UiSystem::RectOf(hint, t->ScreenSize());
    EXPECT_NEAR(lowered.y, atRest.y, 0.5f);
    EXPECT_NEAR(UiSystem::RectOf(*hint.FindChild("Hand"), t->ScreenSize()).y, hand.y, 0.5f);
    testing_support::ResetClassLevelState();
}

// Frames come faster than physics steps (60 against 50 a second), so some
// frames have none: a press in any frame hides the hints all the same.
TEST(IdleHints, APressHidesThemWhicheverFrameItFallsIn) {
    for (int frameOfPress = 0; frameOfPress < 4; ++frameOfPress) {
        SCOPED_TRACE("press after " + std::to_string(frameOfPress) + " frames");
        testing_support::ResetClassLevelState();
        testing_support::TestEngine t({540, 960});
        testing_support::StartGameScene(t);
        GameController& gc = *GameController::Instance.Get();
        t.Frames(2 + frameOfPress, 1.f / 60);
        ASSERT_TRUE(gc.swipeToPlayHint->ActiveSelf()) << "the level opens with the hint up";
        // Over the sky, away from every button.
        t.Pointer(PointerAction::Down, 270, 330);
        t.Frames(2, 1.f / 60);
        EXPECT_FALSE(gc.swipeToPlayHint->ActiveSelf());
        t.Pointer(PointerAction::Up, 270, 330);
        t.Frames(1, 1.f / 60);
    }
    testing_support::ResetClassLevelState();
}

}  // namespace
