// The game's sound effects with the designer's levels from
// assets/sounds.json, each replaceable by assets/sounds/NAME.wav or .ogg.
// A malformed file stops the program with the file and the key, like the
// other tunables.
#pragma once

#include <filesystem>

#include "platform/audio/audio.h"

namespace content {

struct GameSounds {
    float master = 1;               // gain of the whole mix
    platform::SoundLibrary effects; // every effect the game plays
};

// Throws platform::ConfigError naming the file and the key.
GameSounds LoadGameSounds(const std::filesystem::path& assetsDir);

}  // namespace content
