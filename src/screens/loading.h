// The loading screen: a bar that fills with an easing that speeds up over
// time, then the game scene; until the player has agreed to the privacy
// policy, a consent panel comes first. Reports the loading events and the
// first funnel steps.
#pragma once

#include <string>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"

class Loading final : public platform::Component {
public:
    const char* TypeName() const override { return "Loading"; }

    float loadingSpeed = 0.05f;
    platform::UiSlider* progressBar = nullptr;
    platform::SceneObject* loadingText = nullptr;
    platform::UiButton* playButton = nullptr;
    platform::SceneObject* policy = nullptr;
    platform::UiToggle* toggle = nullptr;
    platform::UiButton* linkText = nullptr;
    std::string privacyPolicyUrl;  // a setting

    void OnStart() override;
    void OnFrame() override;
    void ShowPrivacyPolicy();
    void OnPolicyLinkClick();
    void OnPolicyChanged(bool isActive);
    void OnPlayButtonClick();

    bool Ready() const { return _ready; }

private:
    void GoIntoTheGame();
    float _startTime = 0;
    float _fullProgress = 1;
    bool _ready = false;
};
