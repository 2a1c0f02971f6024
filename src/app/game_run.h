// The engine of one run and the run itself: the device and sound (the window
// unless --headless), the engine with its scenes, and the frames, headless
// or in the window, with the built-in player or a script at the controls.
#pragma once

#include "app/options.h"
#include "app/services.h"

namespace app {

// Returns the engine's exit code. Throws LaunchError for a scene that does
// not exist, platform::ConfigError and platform::WindowError as they come.
int RunGame(Options options, Services& services);

}  // namespace app
