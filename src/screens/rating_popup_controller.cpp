/*
 * Takes a star rating and sends the player down one of two ways: a high rating opens the store
 * page, a low one swaps the stars for a text field whose content is mailed. The star handler must
 * run first, since the rate handler chooses by _starsToSend and the mail quotes it. Two stored
 * preferences, the rated flag and the last close time, decide in NeedToView whether the popup is
 * due.
 */
#include "screens/rating_popup_controller.h"

#include "platform/engine/engine.h"
#include "platform/mail/mail.h"
#include "platform/system/log.h"
#include "statistics/statistic.h"

using namespace platform;

void RatingPopupController::OnStart() {
    if (RateButton) RateButton->Clicked().Join([this] { RateButtonClickHandler(); });
    if (ReviewButton) ReviewButton->Clicked().Join([this] { ReviewButtonClickHandler(); });
    if (CloseButton) CloseButton->Clicked().Join([this] { CloseButtonClickHandler(); });
    for (std::size_t i = 0; i < ListStarsRateProgress.size(); ++i)
        if (UiButton* star = ListStarsRateProgress[i])
            star->Clicked().Join([this, i] { OnStarProgressButtonClick(static_cast<int>(i)); });
}

// More than a query: a true answer also reports the popup as seen, so call it only when the popup
// will really be shown.
bool RatingPopupController::NeedToView() {
    auto& prefs = Runtime().Prefs();
    if (prefs.GetInt(_wasRateName) > 0) return false;
    // A clock set back gives a negative difference: not asked until it has
    // passed the last close again by a day.
    std::int64_t since = static_cast<std::int64_t>(GetCurUnixTimestamp()) - prefs.GetInt(_lastCloseTimeName);
    // 86400 seconds are one day: 86399 after the last close the answer is still no, at 86400 it is
    // yes.
    if (since < 86400) return false;
    Statistics::Statistic::SendEvent(Statistic::GroupRate, Statistic::RateSeen);
    return true;
}

// Both the stored close time and the time it is compared with come from here, so they share one
// clock.
std::int32_t RatingPopupController::GetCurUnixTimestamp() {
    return static_cast<std::int32_t>(Engine::Current().GetDevice().LocalSeconds());
}

// The index counts from 0 and the rating from 1: a tap on index 2 fills stars 0 to 2, empties the
// rest and stores 3. The rate button becomes pressable here.
void RatingPopupController::OnStarProgressButtonClick(int curBtnIdx) {
    auto sprite = [&](std::size_t k) {
        return k < StarsProgressSpritesList.size() ? StarsProgressSpritesList[k] : nullptr;
    };
    for (std::size_t j = 0; j < ListStarsRateProgress.size(); ++j) {
        UiButton* star = ListStarsRateProgress[j];
        if (!star) continue;
        if (auto* img = star->Object().GetComponent<UiImage>())
            img->sprite = static_cast<int>(j) <= curBtnIdx ? sprite(1) : sprite(0);
    }
    _starsToSend = curBtnIdx + 1;
    if (RateButton) {
        RateButton->interactable = true;
        if (auto* g = RateButton->Object().GetComponent<UiGroupOpacity>()) g->alpha = 1.f;
    }
}

void RatingPopupController::RateButtonClickHandler() {
    // The rated flag is not set on this branch, so a player who closes the review form without
    // sending it can be asked again after a day.
    if (_starsToSend < 4) {
        Statistics::Statistic::SendEvent(Statistic::GroupRate, Statistic::RateLow);
        if (StarsLogic) StarsLogic->Hide();
        if (ReviewLogic) ReviewLogic->Show();
        return;
    }
    Statistics::Statistic::SendEvent(Statistic::GroupRate, Statistic::RateHigh);
    Runtime().GetDevice().OpenUrl(storeAddress + "/store/apps/details?id=" + Runtime().GetDevice().PackageId());
    Object().Hide();
    Runtime().Prefs().SetInt(_wasRateName, 1);
}

void RatingPopupController::ReviewButtonClickHandler() {
    Object().Hide();
    // Set before the mail goes out, so a failed send does not bring the popup back.
    Runtime().Prefs().SetInt(_wasRateName, 1);
    SendMail();
}

void RatingPopupController::CloseButtonClickHandler() {
    Object().Hide();
    Runtime().Prefs().SetInt(_lastCloseTimeName, GetCurUnixTimestamp());
}

void RatingPopupController::OnDeactivate() { Runtime().LoadScene("Release_Game"); }

void RatingPopupController::SendMail() {
    MailMessage message;
    message.from = EmailForReview;
    message.to = EmailForReview;
    message.subject = "Review " + std::to_string(_starsToSend) + " stars";
    message.body = ReviewText ? ReviewText->text : std::string();
    SmtpAccount account;
    account.host = smtpHost;
    account.port = smtpPort;
    account.user = EmailForReview;
    account.password = EmailPass;
    account.caFile = smtpCaFile;
    // An exception thrown by the call itself ends here in the log and does not reach the button's
    // click event.
    try {
        Runtime().Mail().SendAsync(message, account);
    } catch (const std::exception& e) {
        DebugLog(std::string("Error ") + e.what());
    }
}
