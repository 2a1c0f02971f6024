// A headless engine with in-memory services, for unit tests of game logic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/system/log.h"
#include "support/recording_audio.h"

namespace testing_support {

// Keeps reported events in one list for both overloads, so a test can check their order across
// calls with and without parameters.
class RecordingAnalytics final : public platform::EventAnalyticsClient {
public:
    struct Entry {
        std::string name;
        platform::EventParams params;
        // Tells an event sent with an empty parameter set from one sent with none.
        bool hasParams;
    };
    void ReportEvent(std::string_view name) override { events.push_back({std::string(name), {}, false}); }
    void ReportEvent(std::string_view name, const platform::EventParams& p) override {
        events.push_back({std::string(name), p, true});
    }
    std::vector<Entry> events;
};

// Setup and launch calls become text such as "setDebug:true" or "launch:key:object" in calls,
// while in-app events go to events with their parameters. The order between the two lists is not
// kept.
class RecordingAttribution final : public platform::AttributionClient {
public:
    struct Entry {
        std::string name;
        platform::TextParams params;
    };
    void SetDevKey(std::string_view k) override { calls.push_back("setDevKey:" + std::string(k)); }
    void SetDebug(bool on) override { calls.push_back(on ? "setDebug:true" : "setDebug:false"); }
    void SetAppId(std::string_view id) override { calls.push_back("setAppId:" + std::string(id)); }
    void Launch(std::string_view k, std::string_view obj) override {
        calls.push_back("launch:" + std::string(k) + ":" + std::string(obj));
    }
    void ReportInAppEvent(std::string_view name, const platform::TextParams& p) override {
        events.push_back({std::string(name), p});
    }
    std::vector<std::string> calls;
    std::vector<Entry> events;
};

// Captures the debug log for the lifetime of the object.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this, so the object must stay at its address while it is installed.
        previous_ = platform::SetLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    // Puts back the sink found at construction; nested captures must therefore end in reverse
    // order.
    ~LogCapture() { platform::SetLogSink(std::move(previous_)); }
    // Looks within single lines, so text spread over two log entries is not found.
    bool Contains(std::string_view needle) const {
        for (auto& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    platform::LogSink previous_;
};

struct TestEngine {
    static constexpr std::int64_t kWallClockUtc = 1'766'000'000;  // December 2025

    platform::MemoryPreferences prefs;
    platform::HeadlessDevice device;
    platform::NullMailClient mail;
    RecordingAnalytics analytics;
    RecordingAttribution attribution;
    platform::Settings settings;
    RecordingAudio audio;
    // Declared after the services, so it is destroyed before them and its pointers stay valid
    // during its own destruction.
    std::unique_ptr<platform::Engine> engine;

    explicit TestEngine(platform::Vector2 screen = {540, 960}, std::uint32_t seed = 1) { Build(prefs, screen, seed); }
    // The same services, but saving to `store` (a real save file, say)
    // instead of `prefs`, which then stays empty.
    explicit TestEngine(platform::Preferences& store, platform::Vector2 screen = {540, 960}, std::uint32_t seed = 1) {
        Build(store, screen, seed);
    }
    platform::Engine& operator*() { return *engine; }
    platform::Engine* operator->() { return engine.get(); }

    // Steps n frames of dt seconds (a binary fraction keeps times exact).
    void Frames(int n, float dt = 0.25f) {
        // With the default dt, Frames(8) advances exactly 2 seconds; n of zero or less steps
        // nothing.
        for (int i = 0; i < n; ++i) engine->Step(dt);
    }
    // Queues a pointer event (window pixels, y down) for the next frame.
    void Pointer(platform::PointerAction a, float x, float yDown) { engine->GetInput().Queue({a, x, yDown}); }

private:
    void Build(platform::Preferences& store, platform::Vector2 screen, std::uint32_t seed) {
        device.stoppedAtUtc = kWallClockUtc;  // tests never see the real clock move
        engine = std::make_unique<platform::Engine>(
            platform::EngineServices{&store, &device, &mail, &analytics, &attribution, &settings, {}, &audio}, screen, seed);
    }
};

}  // namespace testing_support
