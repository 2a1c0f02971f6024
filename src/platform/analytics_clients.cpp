/*
 * Writes each analytics or attribution call as one JSON object appended to the client's file_.
 * Every method stamps its record with the wall clock, adds its own fields and appends the text of
 * dump(). That text has no indentation and escapes line breaks inside strings, so a record stays
 * on one line.
 */
#include "analytics_clients.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>


namespace platform {

// The system clock can be set back while the game runs, so a later record may carry a smaller
// time.
std::int64_t WallClockMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void JsonLinesAnalyticsClient::ReportEvent(std::string_view name) {
    // The library sorts object keys, so the line reads {"event":"start","time_ms":5} whatever the
    // order here.
    nlohmann::json j{{"time_ms", WallClockMillis()}, {"event", std::string(name)}};
    file_.Append(j.dump());
}

void JsonLinesAnalyticsClient::ReportEvent(std::string_view name, const EventParams& params) {
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [k, v] : params) {
        // Leaves before Append, so one missing value keeps the whole event out of the file.
        if (!v) throw std::invalid_argument("analytics parameter '" + k + "' has no value");
        p[k] = *v;
    }
    nlohmann::json j{{"time_ms", WallClockMillis()}, {"event", std::string(name)}, {"params", p}};
    file_.Append(j.dump());
}

void JsonLinesAttributionClient::SetDevKey(std::string_view key) {
    nlohmann::json j{{"time_ms", WallClockMillis()}, {"call", "setDevKey"}, {"key_length", key.size()}};
    file_.Append(j.dump());
}

void JsonLinesAttributionClient::SetDebug(bool on) {
    nlohmann::json j{{"time_ms", WallClockMillis()}, {"call", "setDebug"}, {"debug", on}};
    file_.Append(j.dump());
}

void JsonLinesAttributionClient::SetAppId(std::string_view appId) {
    nlohmann::json j{{"time_ms", WallClockMillis()}, {"call", "setAppId"}, {"app_id", std::string(appId)}};
    file_.Append(j.dump());
}

void JsonLinesAttributionClient::Launch(std::string_view devKey, std::string_view callbackObject) {
    nlohmann::json j{{"time_ms", WallClockMillis()},
                     {"call", "launch"},
                     {"key_length", devKey.size()},
                     {"callback_object", std::string(callbackObject)}};
    file_.Append(j.dump());
}

void JsonLinesAttributionClient::ReportInAppEvent(std::string_view name, const TextParams& params) {
    // Made an object at once so that a call without parameters writes {}; a default json value
    // would write null.
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [k, v] : params) p[k] = v;
    nlohmann::json j{{"time_ms", WallClockMillis()}, {"event", std::string(name)}, {"params", p}};
    file_.Append(j.dump());
}

}  // namespace platform
