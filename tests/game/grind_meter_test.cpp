// What grinding shows before its judgement: the bar of rock left is full
// exactly when POLISH lights up, and a gem ground towards its ruin is warned
// of (red sparks, a sound) before the cut that fails.
#include "game/grind_meter.h"

#include "grinding_player.h"
#include "keys/preference_keys.h"
#include "sound/sound_names.h"
#include "support/game_fixture.h"
#include "support/recording_audio.h"

namespace {

using platform::SceneObject;

class GrindMeterTest : public testing_support::GameFixture {
protected:
    // Looks the component up afresh on each call and dereferences it unchecked, so a level must be
    // running before it is called.
    GrindMeter& Meter() { return *t->Find("GrindControls")->GetComponent<GrindMeter>(); }
};

TEST_F(GrindMeterTest, TheBarFillsWithEveryCutAndIsFullExactlyWhenPolishLightsUp) {
    StartLevel();
    grinding_support::GrindingPlayer player(t);
    std::vector<float> fills{Meter().Filled()};
    // The cap ends the loop if POLISH never comes: fills starts with one reading, so at most 59
    // drags are made.
    while (!player.Over() && fills.size() < 60) {
        // The inverse of the turn rule in Drag: 40 degrees on a screen 540 wide is 120 pixels.
        player.Drag(40.f * t->ScreenSize().x / 180.f);
        player.WaitForRest();
        Frames(1);
        // Leaving before the push keeps the full bar out of fills, which the check that each
        // reading is under 1 relies on.
        if (player.PolishShown()) break;
        fills.push_back(Meter().Filled());
    }
    ASSERT_TRUE(player.PolishShown());
    EXPECT_EQ(Meter().Filled(), 1.f);
    for (float f : fills) EXPECT_LT(f, 1.f) << "full before POLISH";
    for (std::size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
    // A bar that never moved would pass the check for not falling, so growth is asserted as well.
    EXPECT_GT(fills.back(), fills.front());
}

TEST_F(GrindMeterTest, AGemGroundTowardsItsRuinIsWarnedOfBeforeTheFailingCut) {
    StartLevel();
    grinding_support::GrindingPlayer player(t);
    SceneObject* warning = t->Find("GemWarning");
    const platform::Color calm = Gc().sparksPS->color;
    bool warnedBeforeFail = false;
    for (int cycle = 0; cycle < 80 && !player.FailShown(); ++cycle) {
        // The stone is not turned between cycles, so the cuts keep going into one side until the
        // gem fails.
        player.HoldGrind();
        player.WaitForRest();
        Frames(1);
        // Only the first warning is examined, and only while the fail screen is still down; a
        // warning that came together with the failure would not count.
        if (!player.FailShown() && Meter().InDanger() && !warnedBeforeFail) {
            warnedBeforeFail = true;
            EXPECT_TRUE(warning->ActiveSelf());
            EXPECT_FALSE(Gc().sparksPS->color == calm) << "the sparks turn red";
        }
    }
    ASSERT_TRUE(player.FailShown()) << "grinding one side ruins the gem";
    EXPECT_TRUE(warnedBeforeFail);
    EXPECT_GE(t.audio.Count(sounds::kWarning), 1);
}

}  // namespace
