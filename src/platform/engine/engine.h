// The engine: services, scenes and the frame loop. Backends (the headless
// runtime, the window) create one Engine, feed it input and call Step().
//
// Order of one frame, Step(dt):
//   1. the clock advances; queued pointer events become this frame's input;
//      a pending focus gain reaches OnFocusGained
//   2. components not yet started get OnStart (those added during this
//      step wait for the next frame)
//   3. the UI dispatches presses, releases and clicks
//   4. physics: fixed 0.02 s steps from an accumulator; per step every
//      component's OnPhysicsStep, then trigger contacts (Begin/Stay/End)
//   5. OnFrame of every component
//   6. delayed calls and routines whose wait is over
//   7. deferred destruction, then a requested scene load takes effect
//   8. the services' frame-end hook
//   9. everything the frame stored is committed at once
// Every pass works on a snapshot of the live components, skips those whose
// object is inactive, and catches and logs exceptions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/analytics_clients.h"
#include "platform/audio/audio.h"
#include "platform/engine/clock.h"
#include "platform/engine/input.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/ui.h"
#include "platform/mail/mail.h"
#include "platform/math/random.h"
#include "platform/storage/preferences.h"
#include "platform/system/device.h"
#include "platform/system/settings.h"

namespace platform {

// What the application hands the engine; the engine does not own these.
struct EngineServices {
    Preferences* preferences = nullptr;
    Device* device = nullptr;
    MailClient* mail = nullptr;
    EventAnalyticsClient* analytics = nullptr;
    AttributionClient* attribution = nullptr;
    const Settings* settings = nullptr;
    // Called at the very end of every frame (the analytics events of the
    // frame are stored together there).
    std::function<void()> frameEnd;
    Audio* audio = nullptr;  // null: the game is silent
};

class Engine {
public:
    explicit Engine(EngineServices services, Vector2 screenSize = {540, 960}, std::uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is running now (the latest one constructed and alive).
    static Engine& Current();
    static bool HasCurrent();

    // --- services ---
    const Clock& GetTime() const { return clock_; }
    Input& GetInput() { return input_; }
    Preferences& Prefs() { return *services_.preferences; }
    Device& GetDevice() { return *services_.device; }
    Audio& GetAudio() { return services_.audio ? *services_.audio : silence_; }
    Random& GetRandom() { return random_; }
    // The seed the game's random numbers started from; cosmetic effects seed
    // streams of their own from it, so they never shift a gameplay draw.
    std::uint32_t Seed() const { return seed_; }
    Physics& GetPhysics() { return physics_; }
    UiSystem& Ui() { return ui_; }
    MailClient& Mail() { return *services_.mail; }
    EventAnalyticsClient& Analytics() { return *services_.analytics; }
    AttributionClient& Attribution() { return *services_.attribution; }
    const Settings& GetSettings() const { return *services_.settings; }
    Vector2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vector2 s) { screenSize_ = s; }

    // --- scenes ---
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Takes effect after the current frame's work (at once when called
    // outside a frame and outside a load or build; one asked for during a
    // load waits for the end of the next frame). Requesting again before then
    // keeps the last request.
    void LoadScene(std::string_view name);
    Scene* ActiveScene() { return active_.get(); }
    Scene& AppScene() { return *app_; }  // made once, never unloaded
    std::vector<Scene*> Scenes();       // the application scene first
    int SceneLoadCount() const { return loads_; }
    // Called after each scene load (the autoplayer and tests watch levels).
    std::function<void(Scene&)> onSceneLoaded;

    // --- the loop ---
    void Step(float dt);
    void NotifyFocusGained() { focusPending_ = true; }
    void RequestQuit(int exitCode = 0) { quitRequested_ = true; exitCode_ = exitCode; }
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }
    bool InFrame() const { return inFrame_; }

    // --- objects ---
    void Destroy(SceneObject& o);
    void Destroy(Component& c);
    Camera* MainCamera();
    SceneObject* Find(std::string_view name);  // in every scene
    bool IsPointerOverUi();
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);

    // Components added while a scene is being built get OnCreate once the
    // builder has finished, so the builder can set their fields first.
    void ComponentAttached(Component& c);
    // Runs `fn` as a build: components it adds get OnCreate after it returns.
    void Build(const std::function<void()>& fn);
    void ObjectActivated(SceneObject& o);
    void Awaken(SceneObject& root);

private:
    void DoLoadScene(const std::string& name);
    std::vector<Component*> LiveComponents();
    template <class F>
    void Guarded(Component& c, const char* what, F&& f);
    void RunPhysicsStep();
    void RunRoutines();
    void FlushDestroyed();

    EngineServices services_;
    NullAudio silence_;
    Clock clock_;
    Input input_;
    std::uint32_t seed_;
    Random random_;
    Physics physics_;
    UiSystem ui_;
    Vector2 screenSize_;
    std::unique_ptr<Scene> app_;
    std::unique_ptr<Scene> active_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::string pendingLoad_;
    int loads_ = 0;
    int building_ = 0;
    int waking_ = 0;  // OnCreate calls of a build or load under way
    float physicsAccumulator_ = 0;
    bool focusPending_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    bool inFrame_ = false;
    bool destroyPending_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace platform
