// The analytics services of one run: the event pipeline, its two sinks
// (a collector over HTTPS when its address is set, the JSON-lines file in
// the data folder otherwise; a build that cannot reach a collector keeps
// that service's events queued) and the two clients the engine hands to the
// game. Made before the engine and destroyed after it, so the events of the
// last frame are stored and a delivery under way is cut short in time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/analytics/pipeline/event_delivery.h"
#include "platform/analytics/pipeline/event_pipeline.h"
#include "platform/analytics/pipeline/queued_clients.h"
#include "platform/system/settings.h"

namespace app {

class AnalyticsServices {
public:
    // Throws platform::ConfigError for a collector address or bound that
    // cannot be used. `consent` answers whether the privacy policy is accepted.
    // The JSON-lines files are cut over to NAME.1 past fileMaxBytes.
    AnalyticsServices(const platform::Settings& settings, const std::filesystem::path& dataDir,
                      std::uint64_t fileMaxBytes, std::function<bool()> consent);
    ~AnalyticsServices();

    platform::EventAnalyticsClient& Analytics() { return *analytics_; }
    platform::AttributionClient& Attribution() { return *attribution_; }
    platform::EventPipeline& Pipeline() { return *pipeline_; }

private:
    std::unique_ptr<platform::BatchSink> analyticsSink_;
    std::unique_ptr<platform::BatchSink> attributionSink_;
    std::unique_ptr<platform::EventPipeline> pipeline_;
    std::unique_ptr<platform::QueuedAnalyticsClient> analytics_;
    std::unique_ptr<platform::QueuedAttributionClient> attribution_;
};

}  // namespace app
