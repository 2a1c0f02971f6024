/*
 * Turns calls for the two analytics services into small JSON objects and hands each one, as text,
 * to the shared event pipeline. No time or id is set here, since Record adds the envelope. Launch
 * is the one call that does more than record: it also opens the attribution service's deliveries.
 */
#include "platform/analytics/pipeline/queued_clients.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/analytics/pipeline/event_pipeline.h"

namespace platform {
namespace {

void Put(EventPipeline& pipeline, EventService service, const nlohmann::json& fields) {
    // dump() throws on text that is not valid UTF-8, before Record is reached, so such a call
    // records nothing.
    pipeline.Record(service, fields.dump());
}

}  // namespace

void QueuedAnalyticsClient::ReportEvent(std::string_view name) {
    Put(pipeline_, EventService::Analytics, {{"event", std::string(name)}});
}

void QueuedAnalyticsClient::ReportEvent(std::string_view name, const EventParams& params) {
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [k, v] : params) {
        // Thrown before Put, so the parameters already copied into p go nowhere.
        if (!v) throw std::invalid_argument("analytics parameter '" + k + "' has no value");
        p[k] = *v;
    }
    Put(pipeline_, EventService::Analytics, {{"event", std::string(name)}, {"params", p}});
}

void QueuedAttributionClient::SetDevKey(std::string_view key) {
    Put(pipeline_, EventService::Attribution, {{"call", "setDevKey"}, {"key_length", key.size()}});
}

void QueuedAttributionClient::SetDebug(bool on) {
    // Leaves before debug_ changes, so DebugOn() stays false.
    if (!debugAllowed_) return;
    debug_ = on;
    Put(pipeline_, EventService::Attribution, {{"call", "setDebug"}, {"debug", on}});
}

void QueuedAttributionClient::SetAppId(std::string_view appId) {
    Put(pipeline_, EventService::Attribution, {{"call", "setAppId"}, {"app_id", std::string(appId)}});
}

void QueuedAttributionClient::Launch(std::string_view devKey, std::string_view callbackObject) {
    Put(pipeline_, EventService::Attribution,
        {{"call", "launch"}, {"key_length", devKey.size()}, {"callback_object", std::string(callbackObject)}});
    // Only here does the key itself go on; the record above holds its size, 22 for a key of 22
    // bytes.
    pipeline_.StartAttribution(std::string(devKey));
}

void QueuedAttributionClient::ReportInAppEvent(std::string_view name, const TextParams& params) {
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [k, v] : params) p[k] = v;
    Put(pipeline_, EventService::Attribution, {{"event", std::string(name)}, {"params", p}});
}

}  // namespace platform
