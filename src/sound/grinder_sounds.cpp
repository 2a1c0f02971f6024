/*
 * Turns the collision flag into loop levels every frame, and compares it with the previous frame's
 * to catch the start of a contact.
 */
#include "sound/grinder_sounds.h"

#include "game/sharp_collisions.h"
#include "platform/engine/engine.h"
#include "sound/sound_names.h"

void GrinderSounds::OnFrame() {
    platform::Audio& audio = Runtime().GetAudio();
    bool touching = SharpCollisions::HasCollision;
    if (touching && !_touching) audio.Play(sounds::kSpark);
    _touching = touching;
    audio.SetLoop(sounds::kHum, touching ? contactHum : idleHum, touching ? contactRate : 1.f);
    audio.SetLoop(sounds::kGrind, touching ? 1.f : 0.f, 1.f);
}

void GrinderSounds::OnDeactivate() {
    platform::Audio& audio = Runtime().GetAudio();
    audio.SetLoop(sounds::kHum, 0);
    audio.SetLoop(sounds::kGrind, 0);
    // Forgetting the contact lets a stone already touching on return spark again.
    _touching = false;
}
