// The game's scenes, built in code: the loading screen ("Loading") and the
// game scene ("Release_Game"), plus the application object made once at
// launch that carries the analytics hub.
#pragma once

#include "content/tunables.h"
#include "platform/engine/engine.h"
#include "platform/system/settings.h"

namespace content {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kGameScene = "Release_Game";

// Registers both scenes. Throws platform::ConfigError when a data file is
// malformed, so that a bad set-up stops the program before the first frame.
// On a first launch with a disk cache (nothing kept yet) the gem shapes and
// masks are made on a worker while the first scene runs; the game scene
// waits for them, and a set-up error found there surfaces when it is built.
void RegisterScenes(platform::Engine& engine, const Tunables& tunables);
// The game scene's pictures are painted ahead on a worker the same way.
// Waits for that work; rethrows its platform::ConfigError. Call before exit.
void WaitForGemContent();
// The object that outlives every scene load: the analytics hub.
void CreateApplicationObject(platform::Engine& engine, const platform::Settings& settings);

void BuildGameScene(platform::Scene& scene, const Tunables& tunables);
void BuildLoadingScene(platform::Scene& scene, const Tunables& tunables);

}  // namespace content
