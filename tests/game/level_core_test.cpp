// One level of the game scene from its start: the stored defaults, the
// vibration switch, restart and progress reset, the polish button and the
// idle hints.
#include "keys/preference_keys.h"
#include "platform/engine/physics/physics.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

class LevelCore : public testing_support::GameFixture {};

TEST_F(LevelCore, FirstLaunchStoresTheDefaultsAndMakesTheFirstGem) {
    StartLevel();
    GameController& gc = Gc();
    EXPECT_EQ(gc.headerText->text, "LEVEL 1");
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 1);
    // The value 0 alone might also be read from a key that was never stored, so the key itself is
    // checked too.
    EXPECT_TRUE(t.prefs.HasKey(keys::VibroEnabled));
    EXPECT_EQ(t.prefs.GetInt(keys::VibroEnabled), 0);
    EXPECT_EQ(gc.vibroImage->sprite, gc.vibroOffSprite);
    EXPECT_EQ(GameController::CurGemIndex, 0);
    EXPECT_EQ(gc.stone->Name(), gc.stoneTemplates[0]->Name());
    ASSERT_NE(gc.stoneReference, nullptr);
    EXPECT_EQ(gc.stoneReference->Name(), "Clean");
    // The inner part is found as the first child of the target, so the order of children in the
    // gem template matters.
    EXPECT_EQ(gc.stoneReferenceInside, gc.stoneReference->Child(0));
    EXPECT_FLOAT_EQ(gc.stone->LocalPosition().y, GameController::RestingStoneHeight());
    EXPECT_EQ(CountEvents("ap_mainGroup", "ap_levelStart"), 1);
    EXPECT_EQ(CountEvents("ap_newUsersGroup", "ap_grind_step"), 1);
    // The inner part draws both sub-meshes with its one material.
    auto* inner = gc.stoneReferenceInside->GetComponent<MeshRenderer>();
    ASSERT_EQ(inner->sharedMaterials.size(), 2u);
    EXPECT_EQ(inner->sharedMaterials[0], inner->sharedMaterials[1]);
}

TEST_F(LevelCore, TheVibrationButtonFlipsAndStoresTheSetting) {
    StartLevel();
    // A first launch stores 0, so two taps go from 0 to 1 and back, showing that the button flips
    // the setting instead of only turning it on.
    Tap(Gc().vibroButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::VibroEnabled), 1);
    EXPECT_EQ(Gc().vibroImage->sprite, Gc().vibroOnSprite);
    Tap(Gc().vibroButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::VibroEnabled), 0);
}

TEST_F(LevelCore, RestartBringsTheSameGemAndLevelAgainWithOneRestartEvent) {
    t.prefs.SetInt(keys::CurGem, 1);
    t.prefs.SetInt(keys::CurrentLevel, 3);
    StartLevel();
    EXPECT_EQ(GameController::CurGemIndex, 1);
    t.prefs.SetInt(keys::CurGem, 0);  // only CurGemIndex decides the gem on a restart
    Tap(Gc().restartButton->Object());
    // The restart gets a frame to take effect before its events and the new level are read.
    Frames(1);
    EXPECT_EQ(CountEvents("ap_mainGroup", "ap_levelReStart"), 1);
    // One start from StartLevel() and one from the restart, which reports a full level start
    // besides its own event.
    EXPECT_EQ(CountEvents("ap_mainGroup", "ap_levelStart"), 2);
    EXPECT_EQ(GameController::CurGemIndex, 1);
    EXPECT_EQ(Gc().headerText->text, "LEVEL 3");
}

TEST_F(LevelCore, AGemIndexBeyondTheTemplatesMakesTheFirstAndKeepsTheStoredValue) {
    t.prefs.SetInt(keys::CurGem, 99);
    StartLevel();
    // With 99 stored, the running index falls back to 0 but the preference is not corrected, so
    // the two may differ for the whole level.
    EXPECT_EQ(GameController::CurGemIndex, 0);
    EXPECT_EQ(t.prefs.GetInt(keys::CurGem), 99);
}

TEST_F(LevelCore, TheProgressResetIsADevelopmentToolThePlayerNeverSees) {
    StartLevel();
    EXPECT_EQ(Gc().resetButton, nullptr);
    // The button must not exist in the scene at all; a hidden one would still be found or pointed
    // to.
    EXPECT_EQ(t->Find("ResetButton"), nullptr);
    t.device.SetDevelopmentMode(true);  // what --dev does
    // The mode decides whether the button is made while the level is being set up, so the level
    // has to start again after the switch.
    StartLevel();
    ASSERT_NE(Gc().resetButton, nullptr);
    EXPECT_TRUE(Gc().resetButton->Object().ActiveInHierarchy());
}

TEST_F(LevelCore, AProgressResetMidLevelStoresLevelOneAndGemZeroOnly) {
    t.prefs.SetInt(keys::CurGem, 1);
    t.prefs.SetInt(keys::CurrentLevel, 7);
    t.device.SetDevelopmentMode(true);
    StartLevel();
    Tap(Gc().resetButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 1);
    EXPECT_EQ(t.prefs.GetInt(keys::CurGem), 0);
    // Only the preferences change. The level being played goes on as level 7 with gem 1, and the
    // stored values wait for a later start.
    EXPECT_EQ(Gc().headerText->text, "LEVEL 7");  // the caption keeps its number
    EXPECT_EQ(GameController::CurGemIndex, 1);
}

TEST_F(LevelCore, ThePolishButtonBurstsTheStoneAndPolishingBeginsHalfASecondLater) {
    StartLevel();
    GameController& gc = Gc();
    // No grinding is done here, so the button that a successful cut would reveal is shown by hand.
    gc.polishButton->Object().Show();
    gc.polishButton->Click();
    gc.polishButton->Click();  // twice: both runs happen
    Frames(1);
    // The burst takes the stone's renderer away but leaves the stone object, whose scale is still
    // set when polishing begins.
    EXPECT_EQ(gc.stone->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(gc.stoneReference, nullptr);
    EXPECT_EQ(CountEvents("ap_mainGroup", "ap_polishStepStart"), 0);
    Frames(32);  // 0.5 s
    // Each click schedules its own start, so the step is reported twice, both 32 frames of 1/64 s
    // later.
    EXPECT_EQ(CountEvents("ap_mainGroup", "ap_polishStepStart"), 2);
    EXPECT_EQ(CountEvents("ap_newUsersGroup", "ap_polish_step"), 1);  // the funnel reports once
    // Once polishing begins, the stone may no longer be turned as it was for grinding.
    EXPECT_FALSE(gc.RotationAllowed());
    EXPECT_FLOAT_EQ(gc.stone->LocalScale().x, GameController::PolishStoneScale());
    for (auto* o : gc.sharpObjects) EXPECT_FALSE(o->ActiveSelf());
    for (auto* o : gc.polishObjects) EXPECT_TRUE(o->ActiveSelf());
    Vector3 cam = t->MainCamera()->Object().LocalPosition();
    EXPECT_FLOAT_EQ(cam.y, GameController::PolishCameraPosition().y);
}

TEST_F(LevelCore, IdleHintsAppearAfterTheLimitWithoutTouch) {
    StartLevel();
    GameController& gc = Gc();
    // The level opens with this hint up, so it is hidden first; otherwise its return could not be
    // seen.
    gc.swipeToPlayHint->Hide();
    Frames(64 * 5);  // exactly 5 s: not more than the limit yet
    EXPECT_FALSE(gc.swipeToPlayHint->ActiveSelf());
    // Eight more frames make 5.125 s, past the limit of 5.
    Frames(8);
    EXPECT_TRUE(gc.swipeToPlayHint->ActiveSelf());
    EXPECT_TRUE(gc.polishTutorial->ActiveSelf());
}

// The idle rule shows both hints; the scene decides which one can be seen.
TEST_F(LevelCore, AfterIdlingOnlyTheHintOfTheStepOnScreenIsVisible) {
    struct Case {
        const char* step;
        bool grindHint, polishHint;
    };
    for (Case c : {Case{"grind", true, false}, Case{"polish", false, true}, Case{"sell", false, false}}) {
        SCOPED_TRACE(c.step);
        StartLevel();
        GameController& gc = Gc();
        // Wrapped in a string because comparing two const char pointers would compare addresses,
        // not text.
        if (std::string(c.step) != "grind") gc.InitPolishStep();
        // The sell step is entered by way of polishing, so this row runs both calls in that order.
        if (std::string(c.step) == "sell") gc.InitSellStep();
        gc.swipeToPlayHint->Hide();
        gc.polishTutorial->Hide();
        Frames(64 * 5 + 8);
        ASSERT_TRUE(gc.swipeToPlayHint->ActiveSelf()) << "the idle rule showed it";
        // ActiveSelf is the hint's own switch, which the idle rule sets; ActiveInHierarchy also
        // needs its parents active, so it tells what the player can see.
        EXPECT_EQ(gc.swipeToPlayHint->ActiveInHierarchy(), c.grindHint);
        EXPECT_EQ(gc.polishTutorial->ActiveInHierarchy(), c.polishHint);
    }
}

}  // namespace
