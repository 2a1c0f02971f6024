// The game's clients of the two analytics services. Both hand their events
// to the event pipeline (event_pipeline.h), which keeps them in
// DATA_DIR/events.sqlite3 and delivers them once the player has accepted the
// privacy policy: to a collector over HTTPS when one is set, otherwise as
// JSON lines to analytics.jsonl and attribution.jsonl.
#pragma once

#include <string_view>

#include "platform/analytics/analytics_clients.h"

namespace platform {

class EventPipeline;

// Records {"event": name, "params": {...}}. A parameter without a value
// throws std::invalid_argument and records nothing.
class QueuedAnalyticsClient final : public EventAnalyticsClient {
public:
    explicit QueuedAnalyticsClient(EventPipeline& pipeline) : pipeline_(pipeline) {}
    void ReportEvent(std::string_view name) override;
    void ReportEvent(std::string_view name, const EventParams& params) override;

private:
    EventPipeline& pipeline_;
};

// Records its calls ({"call": ...}) and in-app events. The developer key is
// recorded only as its length; the collector receives it in the
// Authorization header. Debug mode is applied (and recorded) only when the
// build's settings allow it; otherwise SetDebug does nothing.
class QueuedAttributionClient final : public AttributionClient {
public:
    QueuedAttributionClient(EventPipeline& pipeline, bool debugAllowed)
        : pipeline_(pipeline), debugAllowed_(debugAllowed) {}
    void SetDevKey(std::string_view key) override;
    void SetDebug(bool on) override;
    void SetAppId(std::string_view appId) override;
    // Starts the service's deliveries (after consent) with this key.
    void Launch(std::string_view devKey, std::string_view callbackObject) override;
    void ReportInAppEvent(std::string_view name, const TextParams& params) override;
    bool DebugOn() const { return debug_; }

private:
    EventPipeline& pipeline_;
    bool debugAllowed_;
    bool debug_ = false;
};

}  // namespace platform
