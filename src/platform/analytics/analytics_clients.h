// The clients of the two analytics services the game reports to: the
// interfaces only, all the engine and the game see. The game's own clients
// queue what they are given (pipeline/queued_clients.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Parameter maps of events: string keys to boxed 32-bit integers; an empty
// box is a parameter without a value.
using EventParams = std::map<std::string, std::optional<std::int32_t>>;
using TextParams = std::map<std::string, std::string>;

class EventAnalyticsClient {
public:
    virtual ~EventAnalyticsClient() = default;
    virtual void ReportEvent(std::string_view name) = 0;
    virtual void ReportEvent(std::string_view name, const EventParams& params) = 0;
};

class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    virtual void SetDevKey(std::string_view key) = 0;
    virtual void SetDebug(bool on) = 0;
    virtual void SetAppId(std::string_view appId) = 0;
    virtual void Launch(std::string_view devKey, std::string_view callbackObject) = 0;
    virtual void ReportInAppEvent(std::string_view name, const TextParams& params) = 0;
};

}  // namespace platform
