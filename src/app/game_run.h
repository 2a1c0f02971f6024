// The engine of one run and the run itself: the device and sound (the window
// unless --headless), the engine with its scenes, and the frames, headless
// or in the window, with the built-in player or a script at the controls.
#pragma once

#include <functional>

#include "app/options.h"
#include "app/services.h"

namespace app {

// Returns the engine's exit code. Throws LaunchError for a scene that does
// not exist, platform::ConfigError and platform::WindowError as they come.
int RunGame(Options options, Services& services);

#ifdef __EMSCRIPTEN__
// The same run in a page, where the browser calls the frames: this returns
// once the first frame is shown, and `ended` gets RunGame's result when the
// run is over and answers the exit code the page is told. The services must
// live as long as the page. Throws as RunGame does, before the first frame.
void StartGameInPage(Options options, Services& services, std::function<int(int)> ended);
#endif

}  // namespace app
