// One run of the game: the engine, its device and sound, and the frames
// headless or in the window (in a page, the browser's); see game_run.h.
#include "app/game_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "content/scenes.h"
#include "game/level_opening.h"
#include "platform/engine/ui/ui.h"
#include "platform/headless/headless_runtime.h"
#include "platform/storage/disk_cached.h"
#include "platform/system/host.h"
#include "platform/window/mixer_audio.h"
#include "platform/window/window_device.h"
#include "platform/window/window_runtime.h"
#include "sound/sound_toggle.h"

namespace app {
namespace {

using FrameHook = std::function<void(platform::Engine&, long long frame)>;

// Sound only in the window; headless runs are silent. No sound device is
// not an error: one debug line, and the game plays on without it.
std::unique_ptr<platform::Audio> OpenAudio(const Options& opt, Services& s) {
    std::unique_ptr<platform::Audio> audio;
    if (!opt.headless) audio = platform::MixerAudio::Open(std::move(s.sounds->effects), s.sounds->master);
    if (!audio) audio = std::make_unique<platform::NullAudio>();
    audio->SetEnabled(SoundToggle::StoredChoice(*s.prefs));
    return audio;
}

// With `frameEndSeconds` the analytics' frame end is timed into it: in a page
// it also delivers, which natively a worker thread does beside the frame.
platform::EngineServices EngineServicesOf(Services& s, platform::Audio& audio, double* frameEndSeconds) {
    AnalyticsServices& analytics = *s.analytics;
    std::function<void()> frameEnd = [&analytics] { analytics.Pipeline().CommitFrame(); };
    if (frameEndSeconds)
        frameEnd = [&analytics, frameEndSeconds] {
            const auto start = std::chrono::steady_clock::now();
            analytics.Pipeline().CommitFrame();
            *frameEndSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    return {s.prefs.get(), s.device.get(), s.mail.get(), &analytics.Analytics(), &analytics.Attribution(),
            &s.settings, std::move(frameEnd), &audio};
}

// What runs before every frame: the built-in player, and for the start-up
// benchmark a line on stderr once the first frame is done.
FrameHook BeforeFrame(const Options& opt, std::optional<Autoplayer>& player) {
    FrameHook hook;
    if (opt.autoplayLevels > 0) {
        player.emplace(opt.autoplayLevels, std::cout, std::cerr);
        hook = [&player](platform::Engine& e, long long) { player->BeforeFrame(e); };
    }
    // Each level's start: where a page may take a new version of itself.
    hook = [inner = hook, loads = 0](platform::Engine& e, long long frame) mutable {
        if (e.SceneLoadCount() != loads) {
            loads = e.SceneLoadCount();
            if (e.ActiveScene() && e.ActiveScene()->Name() == content::kGameScene) platform::HostBetweenLevels();
        }
        if (inner) inner(e, frame);
    };
    // For the page's figures: a line once the consent panel has been drawn.
    if (std::getenv("GLINTORA_FRAME_FIGURES")) {
        hook = [inner = hook, shownAt = -1LL](platform::Engine& e, long long frame) mutable {
            if (shownAt < 0) {
                const platform::SceneObject* policy = e.Find("Policy");
                if (policy && policy->ActiveInHierarchy()) shownAt = frame;
            } else if (shownAt < frame && shownAt != std::numeric_limits<long long>::max()) {
                std::cout << "consent screen drawn" << std::endl;
                shownAt = std::numeric_limits<long long>::max();
            }
            if (inner) inner(e, frame);
        };
    }
    if (std::getenv("GLINTORA_FIRST_FRAME_NOTICE")) {
        hook = [inner = hook](platform::Engine& e, long long frame) {
            if (frame == 1) std::cerr << "first frame done" << std::endl;
            if (inner) inner(e, frame);
        };
    }
    return hook;
}

int RunHeadlessFrames(platform::Engine& engine, const Options& opt, const Services& s, FrameHook beforeFrame) {
    platform::HeadlessOptions h;
    h.frames = opt.frames;
    // A recording gives every frame's duration: its replay ends where the game played ended.
    if (h.frames < 0 && s.script && !s.script->frameDurations.empty())
        h.frames = s.script->frameDurations.rbegin()->first + 1;
    h.input = s.script ? &*s.script : nullptr;
    h.beforeFrame = std::move(beforeFrame);
    return platform::RunHeadless(engine, h);
}

// GLINTORA_FRAME_FIGURES with the built-in player in the window: once the
// first level reaches the selling step, one JSON line gives the game's own
// time per frame (the engine's step, without drawing) while it grinds and
// while it polishes, the same without the analytics' frame end (a page
// delivers there, natively a worker does), and the frames shown per second;
// scripts/bench compares the page's with the native ones.
class FrameFigures {
public:
    FrameFigures(const Autoplayer& player, const platform::WindowStats& stats, double& frameEndSeconds)
        : player_(player), stats_(stats), frameEndSeconds_(frameEndSeconds) {}
    void BeforeFrame(platform::Engine& e) {
        if (done_) return;
        // What the last frame's step spent on the analytics' frame end.
        if (!steps_.empty()) frameEnds_.push_back(frameEndSeconds_);
        frameEndSeconds_ = 0;
        const std::string step = player_.StepNow();
        if (step == "selling" && !steps_.empty()) {
            done_ = true;
            const platform::Vector2 size = e.ScreenSize();
            std::cout << "{\"frame_figures\":{\"size\":\"" << size.x << "x" << size.y << "\"" << Of("grinding")
                      << Of("polishing") << "}}" << std::endl;
            return;
        }
        steps_.push_back(step);
        starts_.push_back(std::chrono::steady_clock::now());
    }

private:
    // ,"mean_ms":…,"median_ms":…,"p90_ms":… of `ms` (sorted here) with `prefix`.
    static std::string Spread(std::vector<double>& ms, const std::string& prefix) {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        return ",\"" + prefix + "mean_ms\":" + std::to_string(sum / static_cast<double>(ms.size())) + ",\"" + prefix +
               "median_ms\":" + std::to_string(ms[ms.size() / 2]) + ",\"" + prefix +
               "p90_ms\":" + std::to_string(ms[ms.size() * 9 / 10]);
    }
    std::string Of(const std::string& which) const {
        std::vector<double> ms, rest, frameEnd;
        for (std::size_t i = 0; i < steps_.size() && i < stats_.stepSeconds.size() && i < frameEnds_.size(); ++i)
            if (steps_[i] == which) {
                ms.push_back(stats_.stepSeconds[i] * 1000);
                frameEnd.push_back(frameEnds_[i] * 1000);
                rest.push_back((stats_.stepSeconds[i] - frameEnds_[i]) * 1000);
            }
        if (ms.empty()) return ",\"" + which + "\":null";
        // Frames shown per second: from each frame's start to the next one's,
        // where both are of this step.
        double between = 0;
        int intervals = 0;
        for (std::size_t i = 0; i + 1 < steps_.size(); ++i)
            if (steps_[i] == which && steps_[i + 1] == which) {
                between += std::chrono::duration<double>(starts_[i + 1] - starts_[i]).count();
                ++intervals;
            }
        const double fps = between > 0 ? intervals / between : 0;
        // A page's clock ticks in tenths of a millisecond unless the page is
        // cross-origin isolated (web/serve.py makes it so).
        return ",\"" + which + "\":{\"frames\":" + std::to_string(ms.size()) + Spread(ms, "") +
               Spread(rest, "without_frame_end_") + Spread(frameEnd, "frame_end_") + ",\"fps\":" + std::to_string(fps) +
               "}";
    }
    const Autoplayer& player_;
    const platform::WindowStats& stats_;
    double& frameEndSeconds_;       // added to by the analytics' frame end in the engine's step
    std::vector<double> frameEnds_;  // and taken from it for each frame
    std::vector<std::string> steps_;  // the player's step at the start of each frame
    std::vector<std::chrono::steady_clock::time_point> starts_;  // and when each frame started
    bool done_ = false;
};

// The window's side of a run. Its hooks point into it, so it stays where it
// is until the frames are over.
struct WindowRun {
    platform::WindowOptions options;
    platform::WindowStats stats;
    std::optional<FrameFigures> figures;
    double frameEndSeconds = 0;  // for the figures
    std::size_t nextEvent = 0;
};

void SetUpWindowRun(WindowRun& run, const Options& opt, const Services& s, std::uint32_t seed, FrameHook beforeFrame,
                    const std::optional<Autoplayer>& player) {
    platform::WindowOptions& w = run.options;
    w.width = opt.width;
    w.height = opt.height;
    w.frames = opt.frames;
    w.screenshotPath = opt.screenshotFile;
    w.recordPath = opt.recordFile;
    w.fixedStep = opt.fixedStep;
    w.paced = !(opt.fixedStep && opt.autoplayLevels > 0);  // a film of the built-in player
    // A picture of one fixed moment: the game steps through every frame,
    // but only the kept one needs drawing, and nobody watches.
    if (opt.fixedStep && opt.frames > 0 && !opt.screenshotFile.empty()) {
        w.paced = false;
        w.framesPerPicture = std::numeric_limits<int>::max();
    }
    w.seed = seed;
    w.beforeFrame = beforeFrame;
    // The page's built-in player is for tests: a software-drawn page shows a
    // picture every tenth of a game second.
    if (opt.autoplayLevels > 0 && platform::HostIsPage()) w.framesPerPicture = 6;
    if (player && std::getenv("GLINTORA_FRAME_FIGURES")) {
        // Every frame drawn, as a player sees it.
        w.framesPerPicture = 1;
        w.stats = &run.stats;
        run.figures.emplace(*player, run.stats, run.frameEndSeconds);
        beforeFrame = [&figures = run.figures, inner = beforeFrame](platform::Engine& e, long long frame) {
            if (inner) inner(e, frame);
            figures->BeforeFrame(e);
        };
        w.beforeFrame = beforeFrame;
    }
    // A scripted finger in the window too: screenshots and sound checks of a
    // moment the script reaches (with --fixed-step a frame number names one
    // moment).
    if (s.script)
        w.beforeFrame = [&script = *s.script, &nextEvent = run.nextEvent, beforeFrame](platform::Engine& e,
                                                                                      long long frame) {
            const auto& events = script.events;
            while (nextEvent < events.size() && events[nextEvent].frame <= frame)
                e.GetInput().Queue(events[nextEvent++].event);
            if (beforeFrame) beforeFrame(e, frame);
        };
}

// Everything one run keeps from its start to its end; in a page the end
// comes after main has returned, so there it lives on the heap.
class GameRun {
public:
    GameRun(Options options, Services& services) : opt_(std::move(options)), s_(services) {
        Options& opt = opt_;
        Services& s = s_;
        if (!opt.headless) s.device = std::make_unique<platform::WindowDevice>();
        if (!s.device) s.device = std::make_unique<platform::HeadlessDevice>();
        s.device->SetDevelopmentMode(opt.dev);
        audio_ = OpenAudio(opt, s);
        if (s.script && s.script->size && !opt.sizeGiven) {
            opt.width = static_cast<int>(s.script->size->x);
            opt.height = static_cast<int>(s.script->size->y);
        }
        seed_ = opt.seed ? *opt.seed : (s.script && s.script->seed ? *s.script->seed : std::random_device{}());

        const auto& [top, right, bottom, left] = opt.safeArea;
        platform::UiSystem::SetSafeInsets({static_cast<float>(top), static_cast<float>(right),
                                           static_cast<float>(bottom), static_cast<float>(left)});
        engine_ = std::make_unique<platform::Engine>(
            EngineServicesOf(s, *audio_, std::getenv("GLINTORA_FRAME_FIGURES") ? &window_.frameEndSeconds : nullptr),
            platform::Vector2{static_cast<float>(opt.width), static_cast<float>(opt.height)}, seed_);
        platform::Engine& engine = *engine_;
        content::CreateApplicationObject(engine, s.settings);
        LevelOpening::AtLaunch(*s.prefs, platform::HostReopenedBetweenLevels());
        // What the launch would otherwise make every time (gem shapes, masks).
        platform::SetDiskCacheFolder(s.dataDir / "cache");
        content::RegisterScenes(engine, *s.tunables);
        const std::string first = opt.scene.empty() ? content::kLoadingScene : opt.scene;
        if (!engine.HasScene(first)) throw LaunchError("no scene named \"" + first + "\" (try Loading or Release_Game)");
        engine.LoadScene(first);
        beforeFrame_ = BeforeFrame(opt, player_);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    int Run() {
        if (opt_.headless) return Finish(RunHeadlessFrames(*engine_, opt_, s_, std::move(beforeFrame_)));
        SetUpWindowRun(window_, opt_, s_, seed_, std::move(beforeFrame_), player_);
        return Finish(platform::RunWindow(*engine_, window_.options));
    }

#ifdef __EMSCRIPTEN__
    void Start(std::function<int(int)> ended) {
        if (opt_.headless) {
            ended(Run());
            return;
        }
        SetUpWindowRun(window_, opt_, s_, seed_, std::move(beforeFrame_), player_);
        platform::RunWindowInPage(*engine_, window_.options,
                                  [ended = std::move(ended)](int code) { return ended(Finish(code)); });
    }
#endif

private:
    static int Finish(int code) {
        content::WaitForGemContent();  // a first launch may still be making them
        return code;
    }

    Options opt_;
    Services& s_;
    std::unique_ptr<platform::Audio> audio_;
    std::uint32_t seed_ = 0;
    std::unique_ptr<platform::Engine> engine_;
    std::optional<Autoplayer> player_;
    FrameHook beforeFrame_;
    WindowRun window_;
};

}  // namespace

int RunGame(Options opt, Services& s) {
    GameRun run(std::move(opt), s);
    return run.Run();
}

#ifdef __EMSCRIPTEN__
void StartGameInPage(Options opt, Services& s, std::function<int(int)> ended) {
    (new GameRun(std::move(opt), s))->Start(std::move(ended));  // kept for as long as the page lives
}
#endif

}  // namespace app
