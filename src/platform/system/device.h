// Device and system services: vibration, URLs, identity, clocks.
// Gameplay reads the engine clock (clock.h); these clocks are for features
// about dates (visits, the rating popup's 24 hours).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kPackageId = "app.vantrel.glintora3d";

class Device {
public:
    virtual ~Device() = default;
    virtual void Vibrate() = 0;                          // short; a device without haptics ignores it
    virtual void OpenUrl(std::string_view url) = 0;      // the system's handler; result unknown
    virtual std::string PackageId() const { return kPackageId; }
    virtual bool IsEditor() const;                       // true in a development build or mode
    void SetDevelopmentMode(bool on) { developmentMode_ = on; }
    virtual std::int64_t UtcSeconds() const;             // seconds since 1970-01-01 UTC
    virtual std::int64_t LocalSeconds() const;           // the same on the local wall clock

private:
    bool developmentMode_ = false;
};

// A device with no haptics that records what was asked of it; used headless.
class HeadlessDevice : public Device {
public:
    void Vibrate() override { ++vibrations; }
    void OpenUrl(std::string_view url) override;
    std::int64_t UtcSeconds() const override;
    std::int64_t LocalSeconds() const override;

    int vibrations = 0;
    std::string lastUrl;
    std::int64_t clockOffsetSeconds = 0;  // tests move the clock with this
    // When set, the wall clock stands at this UTC second (plus the offset),
    // so a test that reads it twice reads the same time.
    std::optional<std::int64_t> stoppedAtUtc;
};

}  // namespace platform
