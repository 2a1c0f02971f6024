// The batch as JSON, and the JSON-lines files.
#include "platform/analytics/pipeline/event_delivery.h"

#include <nlohmann/json.hpp>

namespace platform {
namespace {

nlohmann::json EventObject(const QueuedEvent& event) {
    // With exceptions off, a body that does not parse comes back as a discarded value; that is no
    // object, so the next line catches it too.
    nlohmann::json j = nlohmann::json::parse(event.body, nullptr, false);
    if (!j.is_object()) j = nlohmann::json::object();  // only a damaged queue gets here
    // Set after the parse, so these replace any "id" or "seq" the body holds.
    j["id"] = event.id;
    j["seq"] = event.seq;
    return j;
}

}  // namespace

std::string EventJson(const QueuedEvent& event) { return EventObject(event).dump(); }

std::string BatchJson(const DeliveryBatch& batch) {
    nlohmann::json events = nlohmann::json::array();
    for (const QueuedEvent& e : batch.events) events.push_back(EventObject(e));
    // Every inner pair starts with a string, so the library builds an object here, not nested
    // arrays.
    return nlohmann::json{{"install_id", batch.installId}, {"dropped", batch.dropped}, {"events", std::move(events)}}
        .dump();
}

DeliveryOutcome JsonLinesBatchSink::Deliver(const DeliveryBatch& batch, std::string_view) {
    const DeliveryOutcome failed{DeliveryVerdict::Retry, "cannot write " + file_.Path().string()};
    // Zero writes no line here, while BatchJson carries the count even then.
    if (batch.dropped > 0 && !file_.Append(nlohmann::json{{"dropped", batch.dropped}}.dump())) return failed;
    for (const QueuedEvent& e : batch.events)
        if (!file_.Append(EventJson(e))) return failed;
    return {DeliveryVerdict::Delivered, {}};
}

}  // namespace platform
