#include "platform/log.h"
#include "scenes.h"
#include "statistics/statistic.h"

namespace content {

void CreateApplicationObject(platform::Engine& engine, const platform::Settings& settings) {
    engine.Build([&] {
    platform::SceneObject& app = engine.AppScene().CreateObject("Statistics");
    auto& hub = app.AddComponent<Statistics::Statistic>();
    hub.analyticsService = settings.GetBool("analytics_service", true);
    hub.attributionService = settings.GetBool("attribution_service", true);
    hub.attributionDevKey = settings.GetString("attribution_dev_key");
    platform::DebugLog("Analytics: event service " + std::string(hub.analyticsService ? "on" : "off") +
                       ", attribution service " + (hub.attributionService ? "on" : "off") +
                       " (developer key of " + std::to_string(hub.attributionDevKey.size()) + " characters)");
    });
}

}  // namespace content
