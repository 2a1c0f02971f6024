// The sound switch beside the vibration switch. The choice is kept under
// "SoundEnabled" (1 on, 0 off; a player who never chose hears sound) and
// applies to every effect at once, from the first frame of every scene.
#pragma once

#include <memory>

#include "platform/engine/scene/component.h"
#include "platform/engine/ui/ui.h"
#include "platform/graphics/texture.h"
#include "platform/storage/preferences.h"

class SoundToggle final : public platform::Component {
public:
    const char* TypeName() const override { return "SoundToggle"; }
    void OnCreate() override;  // the switch holds before anything plays
    void OnStart() override;

    platform::UiButton* button = nullptr;
    platform::UiImage* image = nullptr;
    std::shared_ptr<platform::Sprite> onSprite;
    std::shared_ptr<platform::Sprite> offSprite;

    void OnSoundButtonClick();
    static bool StoredChoice(platform::Preferences& prefs);  // true when missing

private:
    void Show(bool on);
};
