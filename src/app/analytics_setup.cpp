#include "app/analytics_setup.h"

#include "platform/sqlite/sqlite_event_queue.h"
#include "platform/system/log.h"
#ifdef GLINTORA_HAVE_HTTP
#include "platform/http/https_batch_sink.h"
#endif

#ifndef GLINTORA_VERSION
#define GLINTORA_VERSION "0.0.0"
#endif

namespace app {
namespace {

const char* PlatformName() {
#if defined(__EMSCRIPTEN__)
    return "web";
#elif defined(__ANDROID__)
    return "android";
#elif defined(__linux__)
    return "linux";
#else
    return "other";
#endif
}

std::unique_ptr<platform::BatchSink> MakeSink(const platform::Settings& settings, const char* urlKey,
                                              const std::filesystem::path& file, std::uint64_t fileMaxBytes) {
    const std::string url = settings.GetString(urlKey);
    if (url.empty()) return std::make_unique<platform::JsonLinesBatchSink>(file, fileMaxBytes);
#ifdef GLINTORA_HAVE_HTTP
    if (!platform::IsCollectorUrl(url))
        throw platform::ConfigError(settings.Source() + ": " + urlKey + " must be an https:// address");
    platform::CollectorAddress address;
    address.url = url;
    address.caFile = settings.GetString("collector_ca_file");
    return std::make_unique<platform::HttpsBatchSink>(std::move(address));
#else
    // A build without the HTTPS client (a page, or no libcurl) keeps the
    // events queued, bounded as ever, for a build that can deliver them.
    platform::DebugWarning(settings.Source() + ": " + urlKey +
                           " is set, but this build cannot reach a collector; its events stay queued");
    return nullptr;
#endif
}

}  // namespace

AnalyticsServices::AnalyticsServices(const platform::Settings& settings, const std::filesystem::path& dataDir,
                                     std::uint64_t fileMaxBytes, std::function<bool()> consent) {
    platform::EventPipelineConfig config;
    config.bound.maxEvents = settings.GetInt("event_queue_max_events", config.bound.maxEvents);
    config.bound.maxAgeDays = settings.GetInt("event_queue_max_age_days", config.bound.maxAgeDays);
    if (config.bound.maxEvents < 1)
        throw platform::ConfigError(settings.Source() + ": event_queue_max_events must be at least 1");
    if (config.bound.maxAgeDays < 1)
        throw platform::ConfigError(settings.Source() + ": event_queue_max_age_days must be at least 1");
    config.version = GLINTORA_VERSION;
    config.platformName = PlatformName();

    analyticsSink_ = MakeSink(settings, "analytics_collector_url", dataDir / "analytics.jsonl", fileMaxBytes);
    attributionSink_ = MakeSink(settings, "attribution_collector_url", dataDir / "attribution.jsonl", fileMaxBytes);
    const platform::QueueBound bound = config.bound;
    pipeline_ = std::make_unique<platform::EventPipeline>(
        config, [file = dataDir / "events.sqlite3", bound] { return std::make_unique<platform::SqliteEventQueue>(file, bound); },
        analyticsSink_.get(), attributionSink_.get(), std::move(consent));
#ifdef __EMSCRIPTEN__
    pipeline_->SetThreaded(false);  // a page has no threads: main delivers after each frame
#endif
    analytics_ = std::make_unique<platform::QueuedAnalyticsClient>(*pipeline_);
    attribution_ =
        std::make_unique<platform::QueuedAttributionClient>(*pipeline_, settings.GetBool("attribution_debug", false));
}

// The pipeline goes first: it still delivers through the sinks.
AnalyticsServices::~AnalyticsServices() {
    analytics_.reset();
    attribution_.reset();
    pipeline_.reset();
}

}  // namespace app
