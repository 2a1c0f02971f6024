// What the whole-game benchmarks share: services that go nowhere (events,
// attribution and mail dropped), an engine on them at 540x960 with the
// game's scenes registered, and the median of a run's figures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "content/scenes.h"
#include "platform/analytics/analytics_clients.h"
#include "platform/engine/engine.h"
#include "platform/mail/mail.h"
#include "platform/system/settings.h"

namespace bench {

class QuietAnalytics final : public platform::EventAnalyticsClient {
public:
    void ReportEvent(std::string_view) override {}
    void ReportEvent(std::string_view, const platform::EventParams&) override {}
};

class QuietAttribution final : public platform::AttributionClient {
public:
    void SetDevKey(std::string_view) override {}
    void SetDebug(bool) override {}
    void SetAppId(std::string_view) override {}
    void Launch(std::string_view, std::string_view) override {}
    void ReportInAppEvent(std::string_view, const platform::TextParams&) override {}
};

// The saves in `Preferences` (made from the extra arguments), the device a
// `Device`; Play() registers the game and loads its first scene.
template <class Preferences, class Device>
struct QuietGame {
    template <class... PreferencesArgs>
    explicit QuietGame(std::uint32_t seed, PreferencesArgs&&... args)
        : prefs(std::forward<PreferencesArgs>(args)...),
          engine({&prefs, &device, &mail, &analytics, &attribution, &settings}, {540, 960}, seed) {}

    void Play(std::string_view firstScene) {
        content::Tunables tunables = content::Tunables::Load(content::DefaultAssetsDir());
        content::CreateApplicationObject(engine, settings);
        content::RegisterScenes(engine, tunables);
        engine.LoadScene(firstScene);
    }

    Preferences prefs;
    Device device;
    platform::NullMailClient mail;
    QuietAnalytics analytics;
    QuietAttribution attribution;
    platform::Settings settings;
    platform::Engine engine;
};

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
