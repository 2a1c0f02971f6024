/*
 * Drives the rating popup and the loading screen with taps and frames, then judges them by what
 * they leave behind: stored preferences, analytics events, the last URL opened, mails sent and
 * scene loads. The popup is reached through the game controller, so a level has to be started
 * before it can be used. The loading screen's route depends on preferences, which must therefore
 * be set before its scene is loaded.
 */
#include "keys/preference_keys.h"
#include "screens/loading.h"
#include "screens/rating_popup_controller.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

class RatingPopup : public testing_support::GameFixture {
protected:
    // Shows the popup directly, without asking NeedToView. The reference belongs to the current
    // level, so after a tap that loads the level again the tests read the engine and its stores,
    // no longer the popup.
    RatingPopupController& Open() {
        StartLevel();
        RatingPopupController& p = *Gc().RatingScreenGO;
        p.Object().Show();
        Frames(1);
        return p;
    }
};

TEST_F(RatingPopup, NeedToViewWaitsADayAfterACloseAndStopsForGoodAfterARating) {
    StartLevel();
    RatingPopupController& p = *Gc().RatingScreenGO;
    std::int32_t now = RatingPopupController::GetCurUnixTimestamp();
    // The day is 86400 seconds and its end counts: 86399 elapsed is too early, 86400 is enough. A
    // stored 0 makes the elapsed time the whole timestamp, and a close time in the future gives a
    // negative one, which also refuses.
    struct Case {
        std::int32_t lastClose;
        bool expect;
    } cases[] = {{0, true}, {now - 86399, false}, {now - 86400, true}, {now + 1000, false}};
    for (auto c : cases) {
        t.prefs.SetInt(keys::RatePopupLastCloseTime, c.lastClose);
        EXPECT_EQ(p.NeedToView(), c.expect) << c.lastClose;
    }
    // Two of the four cases say yes, and the count matches them: a refusal records no event.
    EXPECT_EQ(CountEvents("ap_gameRateGroup", "ap_rateSeen"), 2);
    t.prefs.SetInt(keys::RatePopupWasRate, 1);
    // Close time 0 was accepted in the first case, so the refusal here can come from the rated
    // flag alone.
    t.prefs.SetInt(keys::RatePopupLastCloseTime, 0);
    EXPECT_FALSE(p.NeedToView());
    EXPECT_EQ(CountEvents("ap_gameRateGroup", "ap_rateSeen"), 2);
}

TEST_F(RatingPopup, FourStarsOrMoreOpenTheStorePageAndReload) {
    RatingPopupController& p = Open();
    int loads = t->SceneLoadCount();
    Tap(p.ListStarsRateProgress[4]->Object());
    Tap(p.ListStarsRateProgress[3]->Object());  // the last star clicked counts
    EXPECT_EQ(p.StarsToSend(), 4);
    // Going down from five stars to four has to turn the fifth one back: index 4 shows sprite 0
    // again while index 3 keeps sprite 1.
    EXPECT_EQ(p.ListStarsRateProgress[4]->Object().GetComponent<UiImage>()->sprite, p.StarsProgressSpritesList[0]);
    EXPECT_EQ(p.ListStarsRateProgress[3]->Object().GetComponent<UiImage>()->sprite, p.StarsProgressSpritesList[1]);
    EXPECT_TRUE(p.RateButton->interactable);
    Tap(p.RateButton->Object());
    EXPECT_EQ(t.device.lastUrl, "https://play.google.com/store/apps/details?id=app.vantrel.glintora3d");
    EXPECT_EQ(t.prefs.GetInt(keys::RatePopupWasRate), 1);
    EXPECT_EQ(CountEvents("ap_gameRateGroup", "ap_rateHigh"), 1);
    EXPECT_EQ(t->SceneLoadCount(), loads + 1);
}

TEST_F(RatingPopup, ALowRatingAsksForAReviewThatIsMailed) {
    RatingPopupController& p = Open();
    // Index 2 is the third star, one short of the four that open the store, so the popup stays up
    // and swaps its star part for the review part.
    Tap(p.ListStarsRateProgress[2]->Object());
    Tap(p.RateButton->Object());
    EXPECT_EQ(CountEvents("ap_gameRateGroup", "ap_rateLow"), 1);
    EXPECT_FALSE(p.StarsLogic->ActiveSelf());
    EXPECT_TRUE(p.ReviewLogic->ActiveSelf());
    EXPECT_TRUE(p.Object().ActiveSelf());
    p.ReviewText->text = "More gems please";
    int loads = t->SceneLoadCount();
    Tap(p.ReviewButton->Object());  // hides the popup: the next level is loaded
    EXPECT_EQ(t.mail.sent, 1);
    EXPECT_EQ(t.prefs.GetInt(keys::RatePopupWasRate), 1);
    EXPECT_EQ(t->SceneLoadCount(), loads + 1);
}

TEST_F(RatingPopup, ClosingRecordsTheLocalTimeAndKeepsTheRatedFlagUnset) {
    RatingPopupController& p = Open();
    Tap(p.CloseButton->Object());
    EXPECT_EQ(t.prefs.GetInt(keys::RatePopupLastCloseTime), RatingPopupController::GetCurUnixTimestamp());
    EXPECT_EQ(t.prefs.GetInt(keys::RatePopupWasRate), 0);
}

class LoadingScreen : public testing_support::GameFixture {
protected:
    // Collects parameter keys, not event names, in recorded order. Calling rfind from position 0
    // can match at the start alone, which makes it a prefix test.
    std::vector<std::string> FunnelAndLoading() {
        std::vector<std::string> out;
        for (auto& e : t.analytics.events)
            for (auto& [k, v] : e.params)
                if (k.rfind("ap_loading", 0) == 0 || e.name == "ap_newUsersGroup") out.push_back(k);
        return out;
    }
    Loading& Screen() { return *t->ActiveScene()->Find("UI")->GetComponent<Loading>(); }
};

TEST_F(LoadingScreen, AFirstRunAsksForConsentThenEntersTheGame) {
    t->LoadScene(content::kLoadingScene);
    // 180 frames of 1/60 s are three seconds of game time, within which loading has to finish.
    t.Frames(180, 1.f / 60.f);
    Loading& screen = Screen();
    EXPECT_TRUE(screen.Ready());
    EXPECT_TRUE(screen.policy->ActiveSelf());
    EXPECT_FALSE(screen.playButton->interactable);
    Tap(screen.linkText->Object());  // only opens the page
    EXPECT_EQ(t.device.lastUrl, "https://example.com/privacy");
    EXPECT_EQ(t.prefs.GetInt(keys::PolicyAccepted), 0);
    // On, off and on again: Play must follow the toggle both ways before it is pressed.
    Tap(screen.toggle->Object());
    EXPECT_TRUE(screen.playButton->interactable);
    Tap(screen.toggle->Object());
    EXPECT_FALSE(screen.playButton->interactable);
    Tap(screen.toggle->Object());
    Tap(screen.playButton->Object());
    Frames(1);
    EXPECT_EQ(t.prefs.GetInt(keys::PolicyAccepted), 1);
    EXPECT_EQ(t->ActiveScene()->Name(), content::kGameScene);
    std::vector<std::string> expected{"ap_loadingStart", "ap_open_app",      "ap_loadingStart",  "ap_loadingSuccessTrue",
                                      "ap_loaded_app",   "ap_policy_screen", "ap_policy_accept", "ap_grind_step"};
    EXPECT_EQ(FunnelAndLoading(), expected);
}

TEST_F(LoadingScreen, ALaterRunGoesStraightIntoTheGame) {
    t.prefs.SetInt(keys::PolicyAccepted, 1);
    // With these two steps marked as done and the policy accepted, their keys must be missing from
    // the list below, and no tap is needed.
    t.prefs.SetInt(keys::funnel::OpenApp, 1);
    t.prefs.SetInt(keys::funnel::LoadedApp, 1);
    t->LoadScene(content::kLoadingScene);
    t.Frames(180, 1.f / 60.f);
    EXPECT_EQ(t->ActiveScene()->Name(), content::kGameScene);
    std::vector<std::string> expected{"ap_loadingStart", "ap_loadingStart", "ap_loadingSuccessTrue", "ap_grind_step"};
    EXPECT_EQ(FunnelAndLoading(), expected);
}

}  // namespace
