// Which effect the game asks for, when: the grinder's hum, grinding and
// sparks, the scrub over dirt only, the chime and the thud, button clicks,
// and the sound switch with its stored choice.
#include <gtest/gtest.h>

#include "game/sharp_collisions.h"
#include "keys/preference_keys.h"
#include "platform/engine/ui/ui.h"
#include "polish/polish_machine.h"
#include "sound/sound_names.h"
#include "sound/sound_toggle.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

// The tests read the game's sounds from a recorder: LoopLevel gives the present volume of a
// running loop, with 0 for silence, and Count the number of times a one-shot effect was played.
class SoundCues : public testing_support::GameFixture {
protected:
    void TearDown() override {
        // The flag is static and outlives the scene, so a contact left on by one test would carry
        // over into the next.
        SharpCollisions::HasCollision = false;
        GameFixture::TearDown();
    }
    testing_support::RecordingAudio& Audio() { return t.audio; }
};

TEST_F(SoundCues, TheWheelHumsSoftlyAndGrindsWithASparkAtEachContact) {
    StartLevel();
    Frames(2);
    // The level with no contact is the baseline for the comparisons in the loop below.
    float idle = Audio().LoopLevel(sounds::kHum);
    EXPECT_GT(idle, 0.f);
    EXPECT_EQ(Audio().LoopLevel(sounds::kGrind), 0.f);

    // The second round shows that a crackle belongs to the start of a contact. Ten frames of
    // unbroken contact add only one, and the count rises again only after the flag has gone down
    // and up.
    for (int contact = 1; contact <= 2; ++contact) {
        SharpCollisions::HasCollision = true;
        Frames(10);
        EXPECT_EQ(Audio().Count(sounds::kSpark), contact) << "one crackle as each contact begins";
        EXPECT_GT(Audio().LoopLevel(sounds::kGrind), 0.f);
        EXPECT_GT(Audio().LoopLevel(sounds::kHum), idle) << "louder on contact";
        EXPECT_GT(Audio().loops[sounds::kHum].rate, 1.f) << "and higher";
        SharpCollisions::HasCollision = false;
        Frames(2);
        EXPECT_EQ(Audio().LoopLevel(sounds::kGrind), 0.f);
        // Exact equality is meant: two frames after the contact the hum is fully back at its idle
        // level.
        EXPECT_EQ(Audio().LoopLevel(sounds::kHum), idle);
    }

    Gc().InitPolishStep();
    Frames(1);
    EXPECT_EQ(Audio().LoopLevel(sounds::kHum), 0.f) << "no hum once the grinder is put away";
}

TEST_F(SoundCues, TheScrubSoundsOnlyWhileThePadTakesDirtOff) {
    StartLevel();
    GameController& gc = Gc();
    gc.polishRotationSpeed = 0;  // a still gem: a still finger stays on the pixels it cleaned
    gc.InitPolishStep();
    Frames(1);
    // Gives the pointer position over the stone, shifted sideways by dx pixels. The camera
    // measures y from the bottom of the screen and the pointer from the top, hence the subtraction
    // from the screen height.
    auto finger = [&](float dx) {
        Vector3 s = t->MainCamera()->WorldToScreenPoint(gc.stoneReference->Position(), t->ScreenSize());
        return Vector2{s.x + dx, t->ScreenSize().y - s.y};
    };
    Vector2 at = finger(0);
    t.Pointer(PointerAction::Down, at.x, at.y);
    Frames(1);
    EXPECT_GT(Audio().LoopLevel(sounds::kScrub), 0.f) << "dirt under the pad";
    // The finger stays down and does not move, so the sound has to stop because the dirt under it
    // is gone and not because the touch ended.
    Frames(16);
    EXPECT_EQ(Audio().LoopLevel(sounds::kScrub), 0.f) << "the pad rests on pixels already clean";

    Vector2 next = finger(40);
    t.Pointer(PointerAction::Move, next.x, next.y);
    Frames(1);
    EXPECT_GT(Audio().LoopLevel(sounds::kScrub), 0.f) << "on to fresh dirt";
    t.Pointer(PointerAction::Up, next.x, next.y);
    Frames(16);
    EXPECT_EQ(Audio().LoopLevel(sounds::kScrub), 0.f) << "the finger lifted";

    // A third spot, 80 pixels from the first, because the two earlier ones have already been
    // scrubbed.
    t.Pointer(PointerAction::Down, at.x + 80, at.y);
    Frames(1);
    // The loop has to be running before the restart, or the silence checked after it would prove
    // nothing.
    ASSERT_GT(Audio().LoopLevel(sounds::kScrub), 0.f);
    StartLevel();  // a restart mid-stroke
    EXPECT_EQ(Audio().LoopLevel(sounds::kScrub), 0.f) << "no loop outlives its scene";
}

TEST_F(SoundCues, TheChimeAndTheThudPlayWhenTheirMomentsShow) {
    struct Case {
        const char* effect;
        // A pointer to member and not to an object, because StartLevel runs anew for each case and
        // the node has to be read from the controller of that level.
        SceneObject* GameController::*node;
    };
    for (Case c : {Case{sounds::kChime, &GameController::FinishPolishPSNode}, Case{sounds::kThud, &GameController::FailScreenGO}}) {
        SCOPED_TRACE(c.effect);
        StartLevel();
        Frames(2);
        SceneObject* node = Gc().*c.node;
        EXPECT_EQ(Audio().Count(c.effect), 0);
        // Staying visible for three frames gives one play. Hiding needs a frame of its own before
        // the next Show, so that the change can be noticed and the effect starts again.
        node->Show();
        Frames(3);
        EXPECT_EQ(Audio().Count(c.effect), 1);
        node->Hide();
        Frames(1);
        node->Show();
        Frames(1);
        EXPECT_EQ(Audio().Count(c.effect), 2) << "once each time it shows";
        Audio().plays.clear();
    }
}

TEST_F(SoundCues, EveryCoinClinksAsItReachesTheWallet) {
    StartLevel();
    for (SceneObject* o : Gc().sharpObjects) o->Hide();
    Gc().InitSellStep();
    Frames(40);  // TAKE opens; the coins wait for it
    EXPECT_EQ(Audio().Count(sounds::kCoin), 0);
    Tap(Gc().takeCashButton->Object());
    Frames(24);  // the last lands before the next level loads
    // Guards the comparison below, which with no coins would pass as 0 equals 0.
    ASSERT_GT(tunables.coins.count, 0);
    EXPECT_EQ(Audio().Count(sounds::kCoin), tunables.coins.count);
}

TEST_F(SoundCues, ButtonsClick) {
    t.device.SetDevelopmentMode(true);  // the reset button is a development tool
    StartLevel();
    Tap(Gc().vibroButton->Object());
    Tap(Gc().resetButton->Object());
    EXPECT_EQ(Audio().Count(sounds::kClick), 2);
}

TEST_F(SoundCues, TheSoundSwitchKeepsThePlayersChoice) {
    StartLevel();
    SceneObject* button = t->Find("SoundButton");
    ASSERT_NE(button, nullptr);
    auto* toggle = button->GetComponent<SoundToggle>();
    EXPECT_TRUE(Audio().Enabled()) << "sound is on for a player who never chose";
    // Sound is on by default without anything being stored; the key appears only once the player
    // taps the switch.
    EXPECT_FALSE(t.prefs.HasKey(keys::SoundEnabled));
    EXPECT_EQ(toggle->image->sprite, toggle->onSprite);

    Tap(*button);
    EXPECT_FALSE(Audio().Enabled());
    EXPECT_EQ(t.prefs.GetInt(keys::SoundEnabled), 0);
    EXPECT_EQ(toggle->image->sprite, toggle->offSprite);
    // Emptied so that the tap on the vibration button is the only thing that could add a play.
    Audio().plays.clear();
    Tap(Gc().vibroButton->Object());
    EXPECT_TRUE(Audio().plays.empty()) << "muted: no click";

    // The choice holds in the next level.
    StartLevel();
    // Looked up again, since the earlier pointer belongs to the level that StartLevel has just
    // replaced.
    toggle = t->Find("SoundButton")->GetComponent<SoundToggle>();
    EXPECT_FALSE(Audio().Enabled());
    EXPECT_EQ(toggle->image->sprite, toggle->offSprite);
    Tap(*t->Find("SoundButton"));
    EXPECT_TRUE(Audio().Enabled());
    EXPECT_EQ(t.prefs.GetInt(keys::SoundEnabled), 1);
    // The list was cleared while muted, so this one click comes from the tap that turned the sound
    // back on. The switch therefore has to enable the audio before the click is asked for.
    EXPECT_EQ(Audio().Count(sounds::kClick), 1) << "switching on answers with a click";

    // The switch goes with the vibration switch, which the sell step hides.
    Gc().InitSellStep();
    Frames(1);
    EXPECT_FALSE(t->Find("SoundButton")->ActiveInHierarchy());
}

}  // namespace
