/*
 * Turns settings into a working event pipeline: queue bounds are read and checked first, then the
 * two sinks are made, then the pipeline that gets raw pointers to them, then the clients built on
 * a reference to the pipeline. That order matters, as each step uses objects from the one before,
 * and teardown runs the other way. A bound below 1 throws before any sink exists.
 */
#include "app/analytics_setup.h"

#include "platform/analytics/pipeline/collector_sink_factory.h"
#include "platform/sqlite/sqlite_event_queue.h"
#include "platform/system/host.h"

namespace app {
namespace {

// With an address set, file and fileMaxBytes go unused; both services share the one
// collector_ca_file setting.
std::unique_ptr<platform::BatchSink> MakeSink(const platform::Settings& settings, const char* urlKey,
                                              const std::filesystem::path& file, std::uint64_t fileMaxBytes) {
    const std::string url = settings.GetString(urlKey);
    if (url.empty()) return std::make_unique<platform::JsonLinesBatchSink>(file, fileMaxBytes);
    return platform::MakeCollectorSink({url, settings.GetString("collector_ca_file"), settings.Source() + ": " + urlKey});
}

}  // namespace

AnalyticsServices::AnalyticsServices(const platform::Settings& settings, const std::filesystem::path& dataDir,
                                     std::uint64_t fileMaxBytes, std::function<bool()> consent) {
    platform::EventPipelineConfig config;
    // The config's own default is the fallback; a configured 0 throws below, while 1 passes.
    config.bound.maxEvents = settings.GetInt("event_queue_max_events", config.bound.maxEvents);
    config.bound.maxAgeDays = settings.GetInt("event_queue_max_age_days", config.bound.maxAgeDays);
    if (config.bound.maxEvents < 1)
        throw platform::ConfigError(settings.Source() + ": event_queue_max_events must be at least 1");
    if (config.bound.maxAgeDays < 1)
        throw platform::ConfigError(settings.Source() + ": event_queue_max_age_days must be at least 1");
    config.version = GLINTORA_VERSION;
    config.platformName = platform::HostName();

    analyticsSink_ = MakeSink(settings, "analytics_collector_url", dataDir / "analytics.jsonl", fileMaxBytes);
    attributionSink_ = MakeSink(settings, "attribution_collector_url", dataDir / "attribution.jsonl", fileMaxBytes);
    // The lambda captures its path and bound by value, so it refers to neither config nor dataDir
    // once the constructor returns.
    const platform::QueueBound bound = config.bound;
    pipeline_ = std::make_unique<platform::EventPipeline>(
        config, [file = dataDir / "events.sqlite3", bound] { return std::make_unique<platform::SqliteEventQueue>(file, bound); },
        analyticsSink_.get(), attributionSink_.get(), std::move(consent));
    analytics_ = std::make_unique<platform::QueuedAnalyticsClient>(*pipeline_);
    attribution_ =
        std::make_unique<platform::QueuedAttributionClient>(*pipeline_, settings.GetBool("attribution_debug", false));
}

// The pipeline goes first: it still delivers through the sinks.
AnalyticsServices::~AnalyticsServices() {
    // The sinks outlive this body and are destroyed afterwards as members.
    analytics_.reset();
    attribution_.reset();
    pipeline_.reset();
}

}  // namespace app
