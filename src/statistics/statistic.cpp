/*
 * Keeps one process-wide list of service handlers and sends every event through FanOut, which
 * applies the optional type filter and contains failures. OnCreate fills the list; events sent
 * while it is empty reach nobody. The visit report and the funnel steps of the global Statistic
 * class use preferences to remember what was already sent, so they do not repeat across runs.
 */
#include "statistics/statistic.h"

#include <algorithm>

#include "keys/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/system/log.h"
#include "statistics/service_handlers.h"

namespace Statistics {

std::vector<std::shared_ptr<IStatisticHandler>>& Statistic::Handlers() {
    // Built on first use, so static initialisation order between source files does not matter.
    static std::vector<std::shared_ptr<IStatisticHandler>> _statisticHandlers;
    return _statisticHandlers;
}

void Statistic::ClearHandlersForTesting() {
    Handlers().clear();
    _attributionDevKey.clear();
}

void Statistic::OnCreate() {
    // The static Initialize reads the key from this class-level copy, so it must be set before
    // that call.
    _attributionDevKey = attributionDevKey;
    std::vector<Type> types;
    if (analyticsService) types.push_back(Type::AnalyticsService);
    if (attributionService) types.push_back(Type::AttributionService);
    Initialize(types);
}

// Appends without looking for duplicates: a type set up twice gets every event twice.
void Statistic::Initialize(const std::vector<Type>& types) {
    for (Type t : types) {
        std::shared_ptr<IStatisticHandler> handler;
        switch (t) {
            case Type::AttributionService:
                handler = std::make_shared<AttributionServiceHandler>(_attributionDevKey);
                break;
            case Type::AnalyticsService:
                handler = std::make_shared<AnalyticsServiceHandler>();
                break;
            default:
                platform::DebugWarning("Statistic network " + std::to_string(static_cast<std::int32_t>(t)) +
                                       " not implemented yet");
                // Moves on to the next type, so an unknown one does not stop the rest from
                // joining.
                continue;
        }
        handler->Initialize();  // a throw ends the set-up here, as intended
        Handlers().push_back(std::move(handler));
    }
}

template <class F>
void Statistic::FanOut(const std::vector<Type>* filter, F&& report) {
    // Walk a copy: a handler must not be able to change the walk.
    auto handlers = Handlers();
    for (auto& h : handlers) {
        // A null filter lets every handler through, while an empty list lets none through.
        if (filter && std::find(filter->begin(), filter->end(), h->GetType()) == filter->end()) continue;
        try {
            report(*h);
        } catch (...) {
            // A failing service loses this event; the others still get it.
        }
    }
}

void Statistic::SendEvent(const std::string& eventName) {
    FanOut(nullptr, [&](IStatisticHandler& h) {
        // Searching back from position 0 tests only the start of the name: attribution gets
        // "level" as "ap_level", and "ap_level" stays as it is.
        if (h.GetType() == Type::AttributionService && eventName.rfind("ap_", 0) != 0)
            h.ReportEvent("ap_" + eventName);
        else
            h.ReportEvent(eventName);
    });
}

void Statistic::SendEvent(const std::string& eventName, const std::vector<Type>& types) {
    // With an explicit type list the name goes out unchanged, without the "ap_" prefix; the visit
    // event relies on this.
    FanOut(&types, [&](IStatisticHandler& h) { h.ReportEvent(eventName); });
}

void Statistic::SendEvent(const std::string& eventGroup, const std::string& eventName) {
    // The name becomes the only parameter, with the value 1, and the group takes the place of the
    // event name.
    EventDict params{{eventName, 1}};
    FanOut(nullptr, [&](IStatisticHandler& h) { h.ReportEvent(eventGroup, params); });
}

void Statistic::SendEvent(const std::string& eventGroup, const std::string& eventName,
                          const std::vector<Type>& types) {
    EventDict params{{eventName, 1}};
    FanOut(&types, [&](IStatisticHandler& h) { h.ReportEvent(eventGroup, params); });
}

void Statistic::SendEvent(const std::string& eventGroup, const EventDict& eventDict) {
    FanOut(nullptr, [&](IStatisticHandler& h) { h.ReportEvent(eventGroup, eventDict); });
}

void Statistic::SendEvent(const std::string& eventGroup, const EventDict& eventDict, const std::vector<Type>& types) {
    FanOut(&types, [&](IStatisticHandler& h) { h.ReportEvent(eventGroup, eventDict); });
}

std::int32_t Statistic::GetUnixSeconds() {
    return static_cast<std::int32_t>(platform::Engine::Current().GetDevice().UtcSeconds());
}

void Statistic::OnFocusGained() {
    auto& prefs = Runtime().Prefs();
    if (prefs.HasKey(keys::VisitTime)) {
        // 32-bit difference, wrapping like the stored value does.
        auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetUnixSeconds()) -
                                              static_cast<std::uint32_t>(prefs.GetInt(keys::VisitTime)));
        // At 1200 seconds (20 minutes) nothing is sent, at 1201 a visit is. Returning early leaves
        // the stored time alone, so short returns do not extend the wait.
        if (diff <= 1200) return;
    }
    SendEvent("fs_visit", std::vector<Type>{Type::AttributionService});
    // Stored even when the service failed, because FanOut swallows the throw.
    prefs.SetInt(keys::VisitTime, GetUnixSeconds());
}

}  // namespace Statistics

const std::map<Statistic::tutorSteps, std::string>& Statistic::_fields() {
    static const std::map<tutorSteps, std::string> fields{
        {appOpen, std::string(keys::funnel::OpenApp)},
        {appLoaded, std::string(keys::funnel::LoadedApp)},
        {appPolicyScreen, std::string(keys::funnel::PolicyScreen)},
        {appPolicyAccept, std::string(keys::funnel::PolicyAccept)},
        {appGrindStep, std::string(keys::funnel::GrindStep)},
        {appPolishStep, std::string(keys::funnel::PolishStep)},
        {appFinishStep, std::string(keys::funnel::FinishStep)},
    };
    return fields;
}

void Statistic::incrNewbieStat(tutorSteps tutorStep) {
    auto it = _fields().find(tutorStep);
    if (it == _fields().end()) return;
    const std::string& key = it->second;
    auto& prefs = platform::Engine::Current().Prefs();
    // A value above zero marks the step as already sent.
    if (prefs.GetInt(key) > 0) return;
    Statistics::Statistic::SendEvent(GroupNewUsers, key);
    prefs.SetInt(key, 1);
}

void Statistic::incrNewbieStat(tutorSteps tutorStep, std::int32_t levelId) {
    if (levelId > 10) return;
    auto it = _fields().find(tutorStep);
    if (it == _fields().end()) return;
    const std::string& key = it->second;
    // Each level has its own mark: for level 3 it is the step's key followed by "3", separate from
    // the mark of the overload without a level.
    std::string levelKey = key + std::to_string(levelId);
    auto& prefs = platform::Engine::Current().Prefs();
    if (prefs.GetInt(levelKey) > 0) return;
    // The parameter keeps the plain key and carries the level as its value, so all levels of a
    // step share one name.
    Statistics::Statistic::SendEvent(GroupNewUsers, Statistics::EventDict{{key, levelId}});
    prefs.SetInt(levelKey, 1);
}
