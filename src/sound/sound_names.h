// The names of the game's sound effects. A file assets/sounds/NAME.wav or
// NAME.ogg replaces the effect of that name.
#pragma once

namespace sounds {

inline constexpr const char* kHum = "hum";          // loop: the wheel spinning
inline constexpr const char* kGrind = "grind";      // loop: stone on the wheel, rough
inline constexpr const char* kSpark = "spark";      // crackle as a contact begins
inline constexpr const char* kScrub = "scrub";      // loop: the pad on dirt
inline constexpr const char* kChime = "chime";      // polishing finished
inline constexpr const char* kCoin = "coin";        // a coin reaches the wallet
inline constexpr const char* kTick = "tick";        // one roulette jump
inline constexpr const char* kFanfare = "fanfare";  // a machine unlocked
inline constexpr const char* kClick = "click";      // any button
inline constexpr const char* kThud = "thud";        // the gem is ruined
inline constexpr const char* kWarning = "warning";  // the next cut could ruin the gem

}  // namespace sounds
