/*
 * Passes the hub's events on to the two platform clients. Analytics calls go through unchanged,
 * while both attribution overloads end in the one with parameters, which turns the numbers into
 * text.
 */
#include "statistics/service_handlers.h"

#include <stdexcept>

#include "platform/engine/engine.h"

namespace Statistics {

void AnalyticsServiceHandler::ReportEvent(const std::string& message) {
    platform::Engine::Current().Analytics().ReportEvent(message);
}

void AnalyticsServiceHandler::ReportEvent(const std::string& message, const EventDict& parameters) {
    platform::Engine::Current().Analytics().ReportEvent(message, parameters);
}

void AttributionServiceHandler::Initialize() {
    auto& engine = platform::Engine::Current();
    auto& client = engine.Attribution();
    client.SetDevKey(_devKey);
    client.SetDebug(true);
    client.SetAppId(engine.GetDevice().PackageId());
    client.Launch(_devKey, kCallbackObject);
}

void AttributionServiceHandler::ReportEvent(const std::string& message) {
    // A bare name becomes its own parameter: "fs_visit" goes out with {"fs_visit": "1"}.
    EventDict one{{message, 1}};
    ReportEvent(message, one);
}

void AttributionServiceHandler::ReportEvent(const std::string& message, const EventDict& parameters) {
    platform::TextParams text;
    for (const auto& [key, value] : parameters) {
        // One missing value throws before anything is sent; the hub's FanOut catches it, so only
        // this service loses the event.
        if (!value) throw std::invalid_argument("parameter \"" + key + "\" has no value to report");
        text[key] = std::to_string(*value);
    }
    platform::Engine::Current().Attribution().ReportInAppEvent(message, text);
}

}  // namespace Statistics
