// The device services of the window build: vibration through SDL haptics
// when the machine has a rumble device (phones do; desktops rarely), in a
// page through the browser's vibration call, nothing otherwise; URLs through the system's handler. Neither reports failure to
// the game: SDL cannot tell whether a browser really opened.
#pragma once

#include "platform/system/device.h"

struct _SDL_Haptic;

namespace platform {

class WindowDevice final : public Device {
public:
    WindowDevice() = default;
    ~WindowDevice() override;
    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    void Vibrate() override;
    void OpenUrl(std::string_view url) override;

    int Vibrations() const { return vibrations_; }  // asked for, played or not

private:
    static constexpr int kBuzzMilliseconds = 80;  // the same short buzz everywhere
    bool probed_ = false;
    bool subsystem_ = false;
    _SDL_Haptic* haptic_ = nullptr;
    int vibrations_ = 0;
};

}  // namespace platform
