// The game's sound effects made from numbers: tones, envelopes and
// filtered noise, mono at platform::kSoundSampleRate, peaks at 0.9. Each
// effect draws its noise from its own generator with a fixed seed, so an
// effect sounds the same on every run and nothing here touches the game's
// seeded random numbers. Loops are whole numbers of cycles long and join
// without a click.
#pragma once

#include "platform/audio/audio.h"

namespace content::synth {

platform::SoundSamples Hum();      // loop, 1 s: the spinning wheel's motor tone
platform::SoundSamples Grind();    // loop, 1 s: rough stone on the wheel
platform::SoundSamples Spark();    // 0.4 s: a crackle of sparks
platform::SoundSamples Scrub();    // loop, 0.5 s: a pad rubbing back and forth
platform::SoundSamples Chime();    // 1.6 s: a bright two-note bell
platform::SoundSamples Coin();     // 0.3 s: a coin's clink
platform::SoundSamples Tick();     // 0.05 s: one roulette step
platform::SoundSamples Fanfare();  // 1.3 s: four rising notes
platform::SoundSamples Click();    // 0.06 s: a soft button click
platform::SoundSamples Thud();     // 0.6 s: a low, dull knock
platform::SoundSamples Warning();  // 0.32 s: two short high beeps

}  // namespace content::synth
