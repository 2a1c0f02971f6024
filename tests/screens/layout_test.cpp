// What the player sees over the level from the shortest to the tallest
// phone: the rating popup hides the sell step's card behind it rather than
// leaving its bars sticking out, and the opening banner never shows the
// level's number a second time beside the caption.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "game/level_opening.h"
#include "platform/engine/ui/ui.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// Shared edges count as covered, so a rectangle covers itself.
bool Covers(const ScreenRect& outer, const ScreenRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

const Vector2 kScreens[] = {{540, 960}, {390, 844}, {1080, 2400}};

std::string Name(Vector2 s) { return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y)); }

TEST(OverTheLevel, TheRatingCardCoversTheQualityCardAndLeavesTakeInSight) {
    for (Vector2 size : kScreens) {
        SCOPED_TRACE(Name(size));
        // Class-level state such as GameController::Instance outlives an engine, so it is cleared
        // before each new one and once more after the last.
        testing_support::ResetClassLevelState();
        testing_support::TestEngine t(size);
        testing_support::StartGameScene(t);
        GameController& gc = *GameController::Instance.Get();
        SceneObject* card = t->Find("RatingPopup")->FindChild("Card");
        SceneObject* quality = t->Find("Quality");
        ASSERT_TRUE(card && quality && gc.takeCashButton);
        const ScreenRect c = UiSystem::RectOf(*card, size), q = UiSystem::RectOf(*quality, size);
        const ScreenRect take = UiSystem::RectOf(gc.takeCashButton->Object(), size);
        EXPECT_TRUE(Covers(c, q)) << "card " << c.y << ".." << c.y + c.height << ", quality " << q.y << ".."
                                  << q.y + q.height;
        // Screen y grows upwards: the button's top edge may touch the card's bottom edge but not
        // pass it.
        EXPECT_LE(take.y + take.height, c.y) << "TAKE under the card";
    }
    testing_support::ResetClassLevelState();
}

TEST(OverTheLevel, TheOpeningBannerTakesTheCaptionsPlaceUntilItHasGone) {
    testing_support::ResetClassLevelState();
    testing_support::TestEngine t({540, 960});
    // Stored before the scene starts, so that the note is already there when the level opens.
    LevelOpening::NoteFinishedGem(t.prefs, 93, 250);
    testing_support::StartGameScene(t);
    GameController& gc = *GameController::Instance.Get();
    SceneObject* banner = t->Find("LevelOpening");
    ASSERT_TRUE(banner && gc.headerText);
    bool shown = false;
    // 384 steps of 1/64 s make six seconds, by the end of which the banner must have come and
    // gone.
    for (int frame = 0; frame < 64 * 6; ++frame) {
        t.Frames(1, 1.f / 64);
        const float caption = UiSystem::OpacityOf(gc.headerText->Object());
        // An inactive banner counts as 0, whatever opacity it still holds.
        const float over = banner->ActiveInHierarchy() ? UiSystem::OpacityOf(*banner) : 0.f;
        shown = shown || over > 0.9f;
        // A cross-fade is allowed: 0.4 and 0.6 add up to 1 and pass, while 0.6 and 0.6 give 1.2
        // and fail. The 0.05 is slack.
        ASSERT_LE(caption + over, 1.05f) << "both the caption and the banner show the number at frame " << frame;
    }
    // Without this check a banner that never appeared would satisfy the limit in every frame.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(banner->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(UiSystem::OpacityOf(gc.headerText->Object()), 1.f) << "the caption back once the banner has gone";
    testing_support::ResetClassLevelState();
}

}  // namespace
