// The interface every analytics service handler implements, and the
// service types the hub filters on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/analytics/analytics_clients.h"

namespace Statistics {

// String keys to boxed 32-bit integers, as every event of the game carries.
using EventDict = platform::EventParams;

enum class ServiceType : std::int32_t {
    AnalyticsService = 0,
    AttributionService = 1,
};

class IStatisticHandler {
public:
    virtual ~IStatisticHandler() = default;
    virtual void Initialize() = 0;  // once, before the handler joins the hub
    virtual void ReportEvent(const std::string& message) = 0;
    virtual void ReportEvent(const std::string& message, const EventDict& parameters) = 0;
    virtual ServiceType GetType() const = 0;
};

}  // namespace Statistics
