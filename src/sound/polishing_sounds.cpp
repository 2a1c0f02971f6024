/*
 * Turns the growth of the machine's count since the last frame into a scrub level.
 */
#include "sound/polishing_sounds.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "sound/sound_names.h"

void PolishingSounds::OnFrame() {
    if (!machine) return;
    const int cleaned = machine->pixelsCleaned;
    // -1 means no earlier reading, so the first frame counts nothing as fresh.
    const int fresh = _lastCleaned < 0 ? 0 : cleaned - _lastCleaned;
    _lastCleaned = cleaned;
    if (fresh > 0) {
        _sinceDirt = 0;
        // 12 fresh pixels of 24 give 0.5; 3 give the floor, 0.35.
        _level = std::clamp(static_cast<float>(fresh) / static_cast<float>(std::max(fullPixelsPerFrame, 1)), 0.35f, 1.f);
    } else {
        _sinceDirt += Runtime().GetTime().FrameDuration();
    }
    Runtime().GetAudio().SetLoop(sounds::kScrub, _sinceDirt <= holdSeconds ? _level : 0.f);
}

void PolishingSounds::OnDeactivate() {
    Runtime().GetAudio().SetLoop(sounds::kScrub, 0);
    _lastCleaned = -1;
    _sinceDirt = 1e9f;
}
