// The two service handlers: the event-analytics service gets names and
// integer maps as they are; the attribution service gets every value as
// text. Both reach their client through the running engine at call time.
#pragma once

#include <string>

#include "statistics/statistic_handler.h"

namespace Statistics {

class AnalyticsServiceHandler final : public IStatisticHandler {
public:
    void Initialize() override {}  // the client activates itself
    void ReportEvent(const std::string& message) override;
    void ReportEvent(const std::string& message, const EventDict& parameters) override;
    ServiceType GetType() const override { return ServiceType::AnalyticsService; }
};

class AttributionServiceHandler final : public IStatisticHandler {
public:
    explicit AttributionServiceHandler(std::string devKey) : _devKey(std::move(devKey)) {}
    void Initialize() override;
    void ReportEvent(const std::string& message) override;
    void ReportEvent(const std::string& message, const EventDict& parameters) override;
    ServiceType GetType() const override { return ServiceType::AttributionService; }

    // The object that receives the client's callbacks.
    static constexpr const char* kCallbackObject = "AttributionCallbacks";

private:
    std::string _devKey;
};

}  // namespace Statistics
