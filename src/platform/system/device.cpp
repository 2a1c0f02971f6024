/*
 * Reads the clocks from the system, and lets the headless device freeze or shift them; its UTC and
 * local time start from the same stopped second.
 */
#include "platform/system/device.h"

#include <ctime>

#include "platform/system/log.h"

namespace platform {

bool Device::IsEditor() const {
#ifdef GLINTORA_DEVELOPMENT
    // The macro wins here: SetDevelopmentMode(false) changes nothing in such a build.
    return true;
#else
    return developmentMode_;
#endif
}

std::int64_t Device::UtcSeconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

namespace {
// Uses the zone's offset at that moment, daylight saving included: second 0, one hour east, gives
// 3600.
std::int64_t LocalAt(std::time_t utc) {
    std::tm local{};
    localtime_r(&utc, &local);
    return static_cast<std::int64_t>(utc) + local.tm_gmtoff;
}
}  // namespace

std::int64_t Device::LocalSeconds() const { return LocalAt(std::time(nullptr)); }

void HeadlessDevice::OpenUrl(std::string_view url) {
    lastUrl = std::string(url);
    DebugLog("Open URL " + lastUrl);
}

std::int64_t HeadlessDevice::UtcSeconds() const {
    return (stoppedAtUtc ? *stoppedAtUtc : Device::UtcSeconds()) + clockOffsetSeconds;
}
std::int64_t HeadlessDevice::LocalSeconds() const {
    return (stoppedAtUtc ? LocalAt(static_cast<std::time_t>(*stoppedAtUtc)) : Device::LocalSeconds()) + clockOffsetSeconds;
}

}  // namespace platform
