// The analytics hub. Any part of the game reports a named event through the
// class-level SendEvent operations; the hub fans it out to one handler per
// configured service, in the order the handlers joined. A handler that
// throws while reporting loses only that event for its own service.
// The component itself lives on the application object (made once per run)
// and reports the visit event when the application gains focus.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene/component.h"
#include "statistics/statistic_handler.h"

namespace Statistics {

class Statistic final : public platform::Component {
public:
    using Type = ServiceType;

    // --- scene settings ---
    bool analyticsService = true;
    bool attributionService = true;
    std::string attributionDevKey;  // a secret: never logged or written out

    void OnCreate() override;       // creates and registers the handlers
    void OnFocusGained() override;  // the visit report
    const char* TypeName() const override { return "Statistics::Statistic"; }

    static void SendEvent(const std::string& eventName);
    static void SendEvent(const std::string& eventName, const std::vector<Type>& types);
    static void SendEvent(const std::string& eventGroup, const std::string& eventName);
    static void SendEvent(const std::string& eventGroup, const std::string& eventName, const std::vector<Type>& types);
    static void SendEvent(const std::string& eventGroup, const EventDict& eventDict);
    static void SendEvent(const std::string& eventGroup, const EventDict& eventDict, const std::vector<Type>& types);
    static std::int32_t GetUnixSeconds();  // UTC, truncated to 32 bits

    static void Initialize(const std::vector<Type>& types);

    static inline std::string _attributionDevKey;
    // The class-level handler list: lives for the whole process, only grows.
    static std::vector<std::shared_ptr<IStatisticHandler>>& Handlers();
    // Tests start each case from an empty hub.
    static void ClearHandlersForTesting();

private:
    template <class F>
    static void FanOut(const std::vector<Type>* filter, F&& report);
};

// Progress event names kept for the services' dashboards; nothing sends them.
struct StatEvents {
    static constexpr const char* ProgressGroup = "progress";
    static constexpr const char* ProgressLoadLevel = "progress_load_level";
    static constexpr const char* ProgressLoadLevelNumber = "progress_load_level_{0}";
    static constexpr const char* ProgressLevelPassed = "progress_level_passed";
    static constexpr const char* ProgressLevelPassedNumber = "progress_level_passed_{0}";
    static constexpr const char* ProgressLevelPassedWithStars = "progress_level_passed_stars_{0}";
    static constexpr const char* ProgressLevelPassedNumberWithStars = "progress_level_passed_{0}_stars_{1}";
    static constexpr const char* ProgressLevelFailed = "progress_level_failed_{0}";
};

}  // namespace Statistics

// The game's event vocabulary and the first-time-user funnel.
class Statistic {
public:
    static inline const std::string GroupMain = "ap_mainGroup";
    static inline const std::string GroupNewUsers = "ap_newUsersGroup";
    static inline const std::string GroupGameDeep = "ap_gameDeepGroup";
    static inline const std::string GroupRate = "ap_gameRateGroup";
    static inline const std::string GroupFails = "ap_FailsGroup";
    static inline const std::string LoadingStart = "ap_loadingStart";
    static inline const std::string LoadingSuccess = "ap_loadingSuccessTrue";
    static inline const std::string LevelStart = "ap_levelStart";
    static inline const std::string LevelReStart = "ap_levelReStart";
    static inline const std::string PolishStepStart = "ap_polishStepStart";
    static inline const std::string FinishStepStart = "ap_finishStepStart";
    static inline const std::string GameDeep = "ap_gameDeep";
    static inline const std::string RateSeen = "ap_rateSeen";
    static inline const std::string RateHigh = "ap_rateHigh";
    static inline const std::string RateLow = "ap_rateLow";
    static inline const std::string GemFail = "ap_gemFail";

    enum tutorSteps : std::int32_t {
        appOpen = 0,
        appLoaded = 1,
        appPolicyScreen = 2,
        appPolicyAccept = 3,
        appGrindStep = 4,
        appPolishStep = 5,
        appFinishStep = 6,
    };

    // Reports a funnel step once per installation.
    static void incrNewbieStat(tutorSteps tutorStep);
    // Reports a per-level funnel step once per level, for levels up to 10.
    static void incrNewbieStat(tutorSteps tutorStep, std::int32_t levelId);

    static const std::map<tutorSteps, std::string>& _fields();
};
