#include "platform/window/window_device.h"

#include <SDL.h>

#include <string>

#include "platform/system/log.h"

namespace platform {

WindowDevice::~WindowDevice() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void WindowDevice::Vibrate() {
    ++vibrations_;
    if (!probed_) {
        // Opened on first use: most desktop runs never vibrate.
        probed_ = true;
        subsystem_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (subsystem_ && SDL_NumHaptics() > 0) {
            haptic_ = SDL_HapticOpen(0);
            if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
                SDL_HapticClose(haptic_);
                haptic_ = nullptr;
            }
        }
    }
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.6f, 80);
}

void WindowDevice::OpenUrl(std::string_view url) {
    std::string u(url);
    DebugLog("Open URL " + u);
    if (SDL_OpenURL(u.c_str()) != 0) DebugWarning("the URL " + u + " did not open: " + SDL_GetError());
}

}  // namespace platform
