#include "platform/window/window_device.h"

#include <SDL.h>

#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/system/log.h"

namespace platform {

#ifdef __EMSCRIPTEN__
namespace {
// The browser's vibration call where it has one (Android browsers); others
// ignore the buzz, as a desktop without a rumble device does. The page
// counts what it was asked for, heard or not.
EM_JS(void, VibrateInPage, (int milliseconds), {
    Module.glintoraVibrations = (Module.glintoraVibrations || 0) + 1;
    if (navigator.vibrate) {
        try { navigator.vibrate(milliseconds); } catch (e) {}
    }
});
}  // namespace
#endif

WindowDevice::~WindowDevice() {
    // The device goes before its subsystem, since quitting that first would leave the handle
    // stale.
    if (haptic_) SDL_HapticClose(haptic_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void WindowDevice::Vibrate() {
    ++vibrations_;
#ifdef __EMSCRIPTEN__
    probed_ = true;  // a page has no haptic device to open
    VibrateInPage(kBuzzMilliseconds);
#else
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
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.6f, kBuzzMilliseconds);
#endif
}

void WindowDevice::OpenUrl(std::string_view url) {
    // SDL needs a null-terminated string, which a string_view does not promise.
    std::string u(url);
    DebugLog("Open URL " + u);
    if (SDL_OpenURL(u.c_str()) != 0) DebugWarning("the URL " + u + " did not open: " + SDL_GetError());
}

}  // namespace platform
