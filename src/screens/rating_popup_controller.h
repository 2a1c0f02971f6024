// The rating popup: stars, then either the store page (4 or 5 stars) or a
// written review sent by mail; closing it postpones the next offer by a day.
// Whenever the popup's object is hidden the game scene is loaded again,
// which starts the next level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "keys/preference_keys.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "platform/graphics/texture.h"

class RatingPopupController final : public platform::Component {
public:
    const char* TypeName() const override { return "RatingPopupController"; }

    platform::SceneObject* StarsLogic = nullptr;
    platform::SceneObject* ReviewLogic = nullptr;
    platform::UiButton* RateButton = nullptr;
    platform::UiButton* ReviewButton = nullptr;
    platform::UiButton* CloseButton = nullptr;
    std::vector<platform::UiButton*> ListStarsRateProgress;
    std::vector<std::shared_ptr<platform::Sprite>> StarsProgressSpritesList;  // 0 empty, 1 filled
    platform::UiTextInput* ReviewText = nullptr;
    std::string EmailForReview;  // a setting: sender, recipient and SMTP user
    std::string EmailPass;       // a setting: never logged

    // The mail server and the store's address for app pages (settings).
    std::string smtpHost;
    int smtpPort = 587;
    std::string smtpCaFile;
    std::string storeAddress;

    bool NeedToView();
    static std::int32_t GetCurUnixTimestamp();
    void OnStarProgressButtonClick(int curBtnIdx);
    void RateButtonClickHandler();
    void ReviewButtonClickHandler();
    void CloseButtonClickHandler();
    void SendMail();

    void OnStart() override;
    void OnDeactivate() override;

    int StarsToSend() const { return _starsToSend; }

private:
    std::string _lastCloseTimeName{keys::RatePopupLastCloseTime};
    std::string _wasRateName{keys::RatePopupWasRate};
    int _starsToSend = 0;
};
