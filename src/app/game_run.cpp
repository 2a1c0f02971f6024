#include "app/game_run.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "app/autoplayer.h"
#include "content/scenes.h"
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

platform::EngineServices EngineServicesOf(Services& s, platform::Audio& audio) {
    AnalyticsServices& analytics = *s.analytics;
    return {s.prefs.get(), s.device.get(), s.mail.get(), &analytics.Analytics(), &analytics.Attribution(),
            &s.settings, [&analytics] { analytics.Pipeline().CommitFrame(); }, &audio};
}

// What runs before every frame: the built-in player, and for the start-up
// benchmark a line on stderr once the first frame is done.
FrameHook BeforeFrame(const Options& opt, std::optional<Autoplayer>& player) {
    FrameHook hook;
    if (opt.autoplayLevels > 0) {
        player.emplace(opt.autoplayLevels, std::cout, std::cerr);
        hook = [&player](platform::Engine& e, long long) { player->BeforeFrame(e); };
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

int RunWindowFrames(platform::Engine& engine, const Options& opt, const Services& s, std::uint32_t seed,
                    FrameHook beforeFrame) {
    platform::WindowOptions w;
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
    // A scripted finger in the window too: screenshots and sound checks of a
    // moment the script reaches (with --fixed-step a frame number names one
    // moment).
    std::size_t nextEvent = 0;
    if (s.script)
        w.beforeFrame = [&script = *s.script, &nextEvent, beforeFrame](platform::Engine& e, long long frame) {
            const auto& events = script.events;
            while (nextEvent < events.size() && events[nextEvent].frame <= frame)
                e.GetInput().Queue(events[nextEvent++].event);
            if (beforeFrame) beforeFrame(e, frame);
        };
    return platform::RunWindow(engine, w);
}

}  // namespace

int RunGame(Options opt, Services& s) {
    if (!opt.headless) s.device = std::make_unique<platform::WindowDevice>();
    if (!s.device) s.device = std::make_unique<platform::HeadlessDevice>();
    const std::unique_ptr<platform::Audio> audio = OpenAudio(opt, s);
    if (s.script && s.script->size && !opt.sizeGiven) {
        opt.width = static_cast<int>(s.script->size->x);
        opt.height = static_cast<int>(s.script->size->y);
    }
    const std::uint32_t seed =
        opt.seed ? *opt.seed : (s.script && s.script->seed ? *s.script->seed : std::random_device{}());

    const auto& [top, right, bottom, left] = opt.safeArea;
    platform::UiSystem::SetSafeInsets({static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom),
                                       static_cast<float>(left)});
    platform::Engine engine(EngineServicesOf(s, *audio),
                            {static_cast<float>(opt.width), static_cast<float>(opt.height)}, seed);
    content::CreateApplicationObject(engine, s.settings);
    // What the launch would otherwise make every time (gem shapes, masks).
    platform::SetDiskCacheFolder(s.dataDir / "cache");
    content::RegisterScenes(engine, *s.tunables);
    const std::string first = opt.scene.empty() ? content::kLoadingScene : opt.scene;
    if (!engine.HasScene(first)) throw LaunchError("no scene named \"" + first + "\" (try Loading or Release_Game)");
    engine.LoadScene(first);

    std::optional<Autoplayer> player;
    FrameHook beforeFrame = BeforeFrame(opt, player);
    const int code = opt.headless ? RunHeadlessFrames(engine, opt, s, std::move(beforeFrame))
                                  : RunWindowFrames(engine, opt, s, seed, std::move(beforeFrame));
    content::WaitForGemContent();  // a first launch may still be making them
    return code;
}

}  // namespace app
