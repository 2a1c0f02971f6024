/*
 * Tells the time in UTC and local seconds and whether this is a development build. The headless
 * device shifts both clocks by the same offset and records a URL instead of opening it.
 */
#include "device.h"

#include <ctime>

#include "log.h"

namespace platform {

bool Device::IsEditor() const {
#ifdef GLINTORA_DEVELOPMENT
    return true;
#else
    return false;
#endif
}

std::int64_t Device::UtcSeconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t Device::LocalSeconds() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is the seconds east of UTC, daylight saving included: two hours ahead adds 7200.
    return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

void HeadlessDevice::OpenUrl(std::string_view url) {
    lastUrl = std::string(url);
    DebugLog("Open URL " + lastUrl);
}

std::int64_t HeadlessDevice::UtcSeconds() const { return Device::UtcSeconds() + clockOffsetSeconds; }
std::int64_t HeadlessDevice::LocalSeconds() const { return Device::LocalSeconds() + clockOffsetSeconds; }

}  // namespace platform
