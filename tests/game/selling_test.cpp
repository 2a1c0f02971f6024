// The sell step on the game scene: the quality bars and the payout they
// are worth, TAKE paying once, the count-up, the rating popup's turn and
// the next gem stored with the payout.
#include <cmath>
#include <memory>

#include "game/level_opening.h"
#include "keys/preference_keys.h"
#include "screens/rating_popup_controller.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

class Selling : public testing_support::GameFixture {
protected:
    UiLabel* MoneyLabel(UiSlider* s) { return s->Object().FindChild("Money")->GetComponent<UiLabel>(); }
};

TEST_F(Selling, TheBarsSettleOnTheirTargetsAndThePayoutIsWhatTheyAreWorth) {
    StartLevel();
    GameController& gc = Gc();
    gc.CheckCutQuality(gc.RefStoneVolume() * 0.75f);  // a quarter below the reference
    EXPECT_NEAR(gc.CutQualityValue(), 0.75f, 1e-5f);
    Frames(64 * 100);  // a long level: the bars jump to their targets
    gc.InitSellStep();
    EXPECT_EQ(CountEvents("ap_mainGroup", "ap_finishStepStart"), 1);
    EXPECT_FALSE(gc.headerText->Object().ActiveSelf());
    Frames(2);
    float cut = gc.cutQualitySlider->Value(), purity = gc.purityQualitySlider->Value();
    EXPECT_NEAR(cut, 0.75f, 1e-5f);
    EXPECT_GE(purity, 0.7f);
    EXPECT_LE(purity, 1.f);
    EXPECT_EQ(MoneyLabel(gc.cutQualitySlider)->text, "75%");
    // Seed 1, gem 0, a cut a quarter below the reference: purity draws
    // 0.8209, shown rounded up, and the two bars are worth 235 coins today.
    EXPECT_EQ(MoneyLabel(gc.purityQualitySlider)->text, "83%");
    EXPECT_EQ(gc.buttonMoneyValue->text, "235");
    EXPECT_EQ(gc.moneyText->text, "0");  // a missing balance shows 0 and is created
    EXPECT_TRUE(t.prefs.HasKey(keys::PlayerMoney));
    EXPECT_FLOAT_EQ(gc.stone->LocalPosition().y, GameController::SellStonePosition().y);
}

TEST_F(Selling, TakingTheCashPaysOnceCountsUpAndReloadsForTheNextLevel) {
    t.prefs.SetInt(keys::PlayerMoney, 100);
    StartLevel();
    GameController& gc = Gc();
    gc.CheckCutQuality(gc.RefStoneVolume());
    Frames(64 * 100);
    // Straight from grinding to selling: the grinder goes away as it does
    // when grinding ends, or the stone moved for the sell step would be cut.
    for (SceneObject* o : gc.sharpObjects) o->Hide();
    gc.InitSellStep();
    Frames(33);  // TAKE is pressable half a second after the sell step begins
    int loadsBefore = t->SceneLoadCount();
    int shown = std::stoi(gc.buttonMoneyValue->text);
    Tap(gc.takeCashButton->Object());
    int paid = t.prefs.GetInt(keys::PlayerMoney) - 100;
    EXPECT_EQ(paid, shown);
    EXPECT_EQ(paid, 286);  // seed 1, gem 0, a cut right on the reference: what the level pays today
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 2);
    EXPECT_EQ(CountEvents("ap_gameDeepGroup", "ap_gameDeep"), 1);
    bool sawLevel = false;
    for (auto& e : t.attribution.events) sawLevel |= e.name == "fs_level" && e.params.at("fs_level") == "1";
    EXPECT_TRUE(sawLevel);
    // A second press pays nothing: the button is no longer pressable.
    Tap(gc.takeCashButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::PlayerMoney), 100 + paid);
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 2);
    Frames(64);
    EXPECT_EQ(t->SceneLoadCount(), loadsBefore + 1);
    EXPECT_EQ(CountEvents("ap_gameRateGroup", "ap_rateSeen"), 1);  // asked at every payout
}

TEST_F(Selling, TheCountUpRunsInStepsOf31FromTheShownBalance) {
    t.prefs.SetInt(keys::PlayerMoney, 100);
    StartLevel();
    GameController& gc = Gc();
    gc.InitSellStep();
    Frames(33);
    gc.moneyText->text = "100";
    gc.buttonMoneyValue->text = "243";
    gc.OnTakeCashButtonClick();
    std::vector<std::string> shown{gc.moneyText->text};
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        shown.push_back(gc.moneyText->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"131", "162", "193", "224", "255", "286", "317", "343", "343"}));
}

TEST_F(Selling, ThePopupShowsInsteadOfTheReloadWhenTheNewLevelIsAMultipleOfFive) {
    for (int level : {4, 5}) {
        t.prefs.SetInt(keys::CurrentLevel, level);
        StartLevel();
        GameController& gc = Gc();
        gc.InitSellStep();
        Frames(33);
        gc.buttonMoneyValue->text = "10";
        gc.moneyText->text = "0";
        int loads = t->SceneLoadCount();
        gc.OnTakeCashButtonClick();
        Frames(64);
        if (level == 4) {
            EXPECT_EQ(t->SceneLoadCount(), loads);
            EXPECT_TRUE(gc.RatingScreenGO->Object().ActiveSelf());
        } else {
            EXPECT_EQ(t->SceneLoadCount(), loads + 1);  // the level's objects are gone now
        }
    }
    EXPECT_EQ(CountEvents("ap_gameRateGroup", "ap_rateSeen"), 2);
}

TEST_F(Selling, TakeOpensHalfASecondInWithTheSettledPayoutWhateverTheTiming) {
    StartLevel();  // a short level: left alone, the bars would still be near 0
    GameController& gc = Gc();
    gc.CheckCutQuality(gc.RefStoneVolume() * 0.75f);
    gc.InitPolishStep();
    Frames(1);
    gc.sellButton->interactable = true;  // what the polishing finish does
    Tap(gc.sellButton->Object());
    ASSERT_TRUE(gc.IsSellStep());
    Tap(gc.takeCashButton->Object());  // the second tap of a double tap on SELL
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 1);
    EXPECT_FALSE(gc.takeCashButton->interactable);

    // A press that began before TAKE opened is ignored, wherever it ends.
    auto r = UiSystem::RectOf(gc.takeCashButton->Object(), t->ScreenSize());
    float x = r.Center().x, y = t->ScreenSize().y - r.Center().y;
    t.Pointer(PointerAction::Down, x, y);
    Frames(40);
    ASSERT_TRUE(gc.takeCashButton->interactable);
    t.Pointer(PointerAction::Up, x, y);
    Frames(1);
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 1);

    float cut = gc.cutQualitySlider->Value(), purity = gc.purityQualitySlider->Value();
    EXPECT_FLOAT_EQ(cut, gc.CutQualityValue());
    EXPECT_GE(purity, 0.7f);
    // Seed 1, gem 0, a cut a quarter below the reference, the bars settled
    // early: the same 235 coins as when they are left to fill for long.
    const int settled = 235;
    EXPECT_EQ(gc.buttonMoneyValue->text, std::to_string(settled));
    EXPECT_EQ(MoneyLabel(gc.cutQualitySlider)->text, "75%");
    Frames(20);
    EXPECT_EQ(gc.buttonMoneyValue->text, std::to_string(settled)) << "settled bars stay put";
    Tap(gc.takeCashButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::PlayerMoney), settled);
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 2);
}

TEST_F(Selling, TakeStoresTheNextGemWithThePayoutAndTheBalanceStopsAtItsLimit) {
    t.prefs.SetInt(keys::PlayerMoney, 2147483647 - 5);
    t.prefs.SetInt(keys::CurGem, 2);
    StartLevel();
    GameController& gc = Gc();
    GameController::CurGemIndex = -1;  // as the polishing finish leaves it
    gc.InitSellStep();
    Frames(33);
    EXPECT_EQ(t.prefs.GetInt(keys::CurGem), 2) << "until TAKE, a restart brings back this gem";
    Tap(gc.takeCashButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::PlayerMoney), 2147483647);
    EXPECT_EQ(t.prefs.GetInt(keys::CurrentLevel), 2);
    EXPECT_EQ(t.prefs.GetInt(keys::CurGem), 3);
    Frames(200);  // the count-up ends and the next level loads
    EXPECT_EQ(GameController::CurGemIndex, 3);
}

TEST_F(Selling, TheWalletShowsTheCountUpFromTheFrameOfThePressOn) {
    // TAKE pressed by a finger: the press is handled before the frame's own
    // work, which writes the stored balance; the count-up's value must win
    // in that frame too, not the new total.
    t.prefs.SetInt(keys::PlayerMoney, 100);
    StartLevel();
    GameController& gc = Gc();
    gc.CheckCutQuality(gc.RefStoneVolume());
    for (SceneObject* o : gc.sharpObjects) o->Hide();
    gc.InitSellStep();
    t.Frames(40, 1.f / 60);
    auto r = UiSystem::RectOf(gc.takeCashButton->Object(), t->ScreenSize());
    float x = r.Center().x, y = t->ScreenSize().y - r.Center().y;
    t.Pointer(PointerAction::Down, x, y);
    t.Frames(1, 1.f / 60);
    t.Pointer(PointerAction::Up, x, y);
    std::vector<std::string> shown;
    for (int i = 0; i < 11; ++i) {
        t.Frames(1, 1.f / 60);
        shown.push_back(gc.moneyText->text);
    }
    ASSERT_EQ(t.prefs.GetInt(keys::PlayerMoney), 386);  // seed 1, gem 0, a cut on the reference
    EXPECT_EQ(shown, (std::vector<std::string>{"131", "162", "193", "224", "255", "286", "317", "348", "379", "386",
                                               "386"}));
}

TEST_F(Selling, TheNextLevelOpensWithItsNumberAndTheLastGemThenTheBannerGoes) {
    StartLevel();
    GameController& gc = Gc();
    gc.CheckCutQuality(gc.RefStoneVolume());
    for (SceneObject* o : gc.sharpObjects) o->Hide();
    SceneObject* banner = t->Find("LevelOpening");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->ActiveInHierarchy()) << "a first launch opens plainly";
    gc.InitSellStep();
    Frames(40);
    const long quality = std::lround((gc.cutQualitySlider->Value() + gc.purityQualitySlider->Value()) / 2 * 100);
    Tap(gc.takeCashButton->Object());
    const int loads = t->SceneLoadCount();
    while (t->SceneLoadCount() == loads) Frames(1);
    Frames(1);  // the new level's first frame

    banner = t->Find("LevelOpening");
    ASSERT_TRUE(banner->ActiveInHierarchy());
    EXPECT_EQ(banner->FindChild("Title")->GetComponent<UiLabel>()->text, "LEVEL 2");
    const std::string detail = banner->FindChild("Detail")->GetComponent<UiLabel>()->text;
    EXPECT_NE(detail.find(" " + std::to_string(quality) + "%"), std::string::npos) << detail;
    EXPECT_NE(detail.find("+" + std::to_string(t.prefs.GetInt(keys::PlayerMoney))), std::string::npos) << detail;
    EXPECT_TRUE(Gc().RotationAllowed()) << "grinding is open under the banner";
    Frames(64 * 2);
    EXPECT_FALSE(banner->ActiveInHierarchy());

    Tap(Gc().restartButton->Object());  // a restart opens plainly
    Frames(1);
    EXPECT_FALSE(t->Find("LevelOpening")->ActiveInHierarchy());
}

// A page takes a new build as the next level starts, by reloading: the
// program ends wherever the old build was and starts again on the same save.
TEST_F(Selling, APageReloadedIntoANewBuildBetweenLevelsOpensWithTheBannerOnce) {
    struct Case {
        const char* what;
        bool leaving;        // the host said it leaves as the next level was loaded
        int oldBuildFrames;  // frames of the next level the old build plays before the reload
        bool restartFirst;   // ... and a restart of that level in them
        bool reopened;       // the host says the launch is that reload
        bool banner;
    };
    const Case cases[] = {
        {"the old build knew it was leaving and the reload took its time", true, 64 * 2, false, true, true},
        {"the reload comes as the level is loaded", false, 0, false, true, true},
        {"the old build began to show the banner", false, 3, false, true, true},
        {"the old build showed the banner whole", false, 64 * 2, false, true, false},
        {"the player restarted the level under the banner", false, 3, true, true, false},
        {"a fresh launch after the tab was closed", false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ResetClassLevelState();
        platform::MemoryPreferences save;
        auto level = std::make_unique<testing_support::TestEngine>(save);
        testing_support::StartGameScene(*level, tunables);
        GameController& gc = *GameController::Instance.Get();
        gc.CheckCutQuality(gc.RefStoneVolume());
        for (SceneObject* o : gc.sharpObjects) o->Hide();
        gc.InitSellStep();
        level->Frames(40, 1.f / 64);
        const long quality = std::lround((gc.cutQualitySlider->Value() + gc.purityQualitySlider->Value()) / 2 * 100);
        auto r = UiSystem::RectOf(gc.takeCashButton->Object(), (*level)->ScreenSize());
        level->Pointer(PointerAction::Down, r.Center().x, (*level)->ScreenSize().y - r.Center().y);
        level->Frames(1, 1.f / 64);
        level->Pointer(PointerAction::Up, r.Center().x, (*level)->ScreenSize().y - r.Center().y);
        const int loads = (*level)->SceneLoadCount();
        while ((*level)->SceneLoadCount() == loads) level->Frames(1, 1.f / 64);
        if (c.leaving) LevelOpening::HoldForTheNextBuild();  // as the game's loop does then
        level->Frames(c.oldBuildFrames, 1.f / 64);
        if (c.leaving) {
            EXPECT_FALSE((*level)->Find("LevelOpening")->ActiveInHierarchy()) << "shown once, by the next build";
        }
        if (c.restartFirst) {
            (*level)->LoadScene(content::kGameScene);  // what the restart button does
            level->Frames(1, 1.f / 64);
        }
        level.reset();  // the page goes; nothing of the old build ends well
        testing_support::ResetClassLevelState();

        testing_support::TestEngine next(save);
        LevelOpening::AtLaunch(save, c.reopened);
        testing_support::StartGameScene(next, tunables);
        SceneObject* banner = next->Find("LevelOpening");
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->ActiveInHierarchy(), c.banner);
        if (c.banner) {
            EXPECT_EQ(banner->FindChild("Title")->GetComponent<UiLabel>()->text, "LEVEL 2");
            const std::string detail = banner->FindChild("Detail")->GetComponent<UiLabel>()->text;
            EXPECT_NE(detail.find(" " + std::to_string(quality) + "%"), std::string::npos) << detail;
            EXPECT_NE(detail.find("+" + std::to_string(save.GetInt(keys::PlayerMoney))), std::string::npos) << detail;
            next.Frames(64 * 2, 1.f / 64);
            EXPECT_FALSE(banner->ActiveInHierarchy());
        }
        // Once shown, or not owed, it is gone for good: a later reload opens plainly.
        next->LoadScene(content::kGameScene);
        next.Frames(1, 1.f / 64);
        EXPECT_FALSE(next->Find("LevelOpening")->ActiveInHierarchy());
        EXPECT_EQ(save.GetInt(keys::OpeningOwed), 0);
        EXPECT_EQ(save.GetInt(keys::CurrentLevel), 2) << "the progress is kept";
    }
}

}  // namespace
