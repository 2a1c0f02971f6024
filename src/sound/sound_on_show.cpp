/*
 * Plays on the first frame after each activation, guarded by _played.
 */
#include "sound/sound_on_show.h"

#include "platform/engine/engine.h"

void SoundOnShow::OnFrame() {
    if (_played) return;
    _played = true;
    Runtime().GetAudio().Play(effect, level);
}
