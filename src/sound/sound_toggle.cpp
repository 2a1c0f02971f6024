/*
 * Applies the stored choice on creation, then keeps the audio switch, the preference and the
 * button's picture in step on each click.
 */
#include "sound/sound_toggle.h"

#include "keys/preference_keys.h"
#include "platform/engine/engine.h"

bool SoundToggle::StoredChoice(platform::Preferences& prefs) {
    return !prefs.HasKey(keys::SoundEnabled) || prefs.GetInt(keys::SoundEnabled) != 0;
}

void SoundToggle::OnCreate() { Runtime().GetAudio().SetEnabled(StoredChoice(Runtime().Prefs())); }

void SoundToggle::OnStart() {
    // Reads the live state, which OnCreate has already set from the preference.
    Show(Runtime().GetAudio().Enabled());
    if (button) button->Clicked().Join([this] { OnSoundButtonClick(); });
}

void SoundToggle::OnSoundButtonClick() {
    platform::Audio& audio = Runtime().GetAudio();
    // Flips the live audio state, not the stored number, which may not exist yet.
    bool on = !audio.Enabled();
    audio.SetEnabled(on);
    Runtime().Prefs().SetInt(keys::SoundEnabled, on ? 1 : 0);
    Show(on);
    // Switching on answers with the button's own click, so the player hears that it worked.
    if (on && button && !button->clickSound.empty()) audio.Play(button->clickSound);
}

void SoundToggle::Show(bool on) {
    if (image) image->sprite = on ? onSprite : offSprite;
}
