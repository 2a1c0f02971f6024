// build/glintora: reads the flags, sets up saves, settings and services,
// registers the scenes and runs them in the window or headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>

#include "analytics_setup.h"
#include "autoplayer.h"
#include "content/cache/disk_cached.h"
#include "content/scenes.h"
#include "content/sounds/sound_library.h"
#include "content/tunables.h"
#include "keys/preference_keys.h"
#include "options.h"
#include "paths.h"
#include "platform/data_folder_lock.h"
#include "platform/debug_log_file.h"
#include "platform/headless/headless_runtime.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "sound/sound_toggle.h"
#ifdef GLINTORA_HAVE_SMTP
#include "platform/smtp/smtp_mail_client.h"
#endif
#ifdef GLINTORA_HAVE_WEB
#include "platform/browser_mail.h"
#include "platform/web/browser_services.h"
#endif
#ifdef GLINTORA_HAVE_WINDOW
#include "platform/window/mixer_audio.h"
#include "platform/window/window_device.h"
#include "platform/window/window_runtime.h"
#endif

namespace {

int Fail(const std::string& message) {
    std::cerr << "glintora: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options opt;
    try {
        opt = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const app::UsageError& e) {
        std::cerr << "glintora: " << e.what() << "\n" << app::UsageText();
        return 2;
    }
    if (opt.help) {
        std::cout << app::UsageText();
        return 0;
    }

    std::filesystem::path dataDir = opt.dataDir.empty() ? app::DefaultDataDir() : std::filesystem::path(opt.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir))
        return Fail("cannot create the data folder " + dataDir.string() + ": " +
                    (ec ? ec.message() : std::string("not a folder")));
    // The debug log keeps the console quiet: its lines go to the data
    // folder, and to stderr only with --verbose (warnings and errors always).
    platform::DebugLogFile debugLog(dataDir / "debug.log", opt.verbose);

    platform::Settings settings;
    std::optional<content::Tunables> tunables;
    std::optional<content::GameSounds> sounds;
    std::optional<platform::InputScript> script;
    try {
        settings = platform::Settings::Load(opt.settingsFile.empty() ? app::DefaultSettingsFile()
                                                                      : std::filesystem::path(opt.settingsFile));
        if (!opt.settingsFile.empty() && !std::filesystem::exists(opt.settingsFile))
            return Fail("settings file " + opt.settingsFile + " does not exist");
        tunables = content::Tunables::Load(content::DefaultAssetsDir());
        sounds = content::LoadGameSounds(content::DefaultAssetsDir());
        if (!opt.inputFile.empty()) script = platform::InputScript::Load(opt.inputFile);
    } catch (const platform::ConfigError& e) {
        return Fail(e.what());
    } catch (const platform::InputScriptError& e) {
        return Fail(e.what());
    }

    // A second copy on the same folder would overwrite this one's progress.
    platform::DataFolderLock folderLock(dataDir);
    if (!folderLock.Held()) return Fail(folderLock.Problem());
    std::unique_ptr<platform::SqlitePreferences> prefs;
    try {
        prefs = std::make_unique<platform::SqlitePreferences>(dataDir / "prefs.sqlite3");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Event logs are cut over to NAME.1 once they pass this many bytes.
    int logBound = 0;
    try {
        logBound = settings.GetInt("event_log_max_bytes", static_cast<int>(platform::LineFile::kDefaultMaxBytes));
    } catch (const platform::ConfigError& e) {
        return Fail(e.what());
    }
    if (logBound < 4096) return Fail("settings: event_log_max_bytes must be at least 4096, got " + std::to_string(logBound));
    const auto logBytes = static_cast<std::uint64_t>(logBound);
    std::optional<app::AnalyticsServices> analytics;
    try {
        // Nothing about analytics leaves the game, or even reaches the disk,
        // before the privacy policy is accepted.
        analytics.emplace(settings, dataDir, logBytes, [p = prefs.get()] { return p->GetInt(keys::PolicyAccepted) == 1; });
    } catch (const platform::ConfigError& e) {
        return Fail(e.what());
    }
    std::unique_ptr<platform::Device> device;
#if defined(GLINTORA_HAVE_WEB)
    // In a page the review goes through the player's mail app or the relay.
    platform::KeepSavedDataInBrowserStorage();
    platform::BrowserMailClient mail(
        settings.GetString("feedback_relay_url"), [&device](const std::string& url) { device->OpenUrl(url); },
        platform::PostJsonFromPage);
#elif defined(GLINTORA_HAVE_SMTP)
    platform::SmtpMailClient mail;
#else
    platform::NullMailClient mail;
#endif

#ifdef GLINTORA_HAVE_WINDOW
    if (!opt.headless) device = std::make_unique<platform::WindowDevice>();
#endif
    if (!device) device = std::make_unique<platform::HeadlessDevice>();

    // Sound only in the window; headless runs are silent. No sound device
    // is not an error: one debug line, and the game plays on without it.
    std::unique_ptr<platform::Audio> audio;
#ifdef GLINTORA_HAVE_WINDOW
    if (!opt.headless) audio = platform::MixerAudio::Open(std::move(sounds->effects), sounds->master);
#endif
    if (!audio) audio = std::make_unique<platform::NullAudio>();
    audio->SetEnabled(SoundToggle::StoredChoice(*prefs));

    if (script && script->size && !opt.sizeGiven) {
        opt.width = static_cast<int>(script->size->x);
        opt.height = static_cast<int>(script->size->y);
    }
    std::uint32_t seed = opt.seed ? *opt.seed : (script && script->seed ? *script->seed : std::random_device{}());

    int code = 0;
    try {
        platform::Engine engine({prefs.get(), device.get(), &mail, &analytics->Analytics(), &analytics->Attribution(),
                                 &settings, [&analytics] {
                                     analytics->Pipeline().CommitFrame();
#ifdef GLINTORA_HAVE_WEB
                                     analytics->Pipeline().DeliverDue();  // no worker thread in a page
#endif
                                 }, audio.get()},
                                {static_cast<float>(opt.width), static_cast<float>(opt.height)}, seed);
        content::CreateApplicationObject(engine, settings);
        // What the launch would otherwise make every time (gem shapes, masks).
        content::SetDiskCacheFolder(dataDir / "cache");
        content::RegisterScenes(engine, *tunables);
        std::string first = opt.scene.empty() ? content::kLoadingScene : opt.scene;
        if (!engine.HasScene(first)) return Fail("no scene named \"" + first + "\" (try Loading or Release_Game)");
        engine.LoadScene(first);

        std::optional<app::Autoplayer> player;
        std::function<void(platform::Engine&, long long)> beforeFrame;
        if (opt.autoplayLevels > 0) {
            player.emplace(opt.autoplayLevels, std::cout, std::cerr);
            beforeFrame = [&player](platform::Engine& e, long long) { player->BeforeFrame(e); };
        }
        // For the start-up benchmark: a line on stderr once the first frame is done.
        if (std::getenv("GLINTORA_FIRST_FRAME_NOTICE")) {
            beforeFrame = [inner = beforeFrame](platform::Engine& e, long long frame) {
                if (frame == 1) std::cerr << "first frame done" << std::endl;
                if (inner) inner(e, frame);
            };
        }

        if (opt.headless) {
            platform::HeadlessOptions h;
            h.frames = opt.frames;
            // A recording gives every frame's duration: its replay ends where the game played ended.
            if (h.frames < 0 && script && !script->frameDurations.empty())
                h.frames = script->frameDurations.rbegin()->first + 1;
            h.input = script ? &*script : nullptr;
            h.beforeFrame = beforeFrame;
            code = platform::RunHeadless(engine, h);
        } else {
#ifdef GLINTORA_HAVE_WINDOW
            platform::WindowOptions w;
            w.width = opt.width;
            w.height = opt.height;
            w.frames = opt.frames;
            w.screenshotPath = opt.screenshotFile;
            w.recordPath = opt.recordFile;
            w.fixedStep = opt.fixedStep;
            w.paced = !(opt.fixedStep && opt.autoplayLevels > 0);  // a film of the built-in player
            w.seed = seed;
            w.beforeFrame = beforeFrame;
#ifdef GLINTORA_HAVE_WEB
            // The page's built-in player is for tests: a software-drawn page
            // shows a picture every tenth of a game second.
            if (opt.autoplayLevels > 0) w.framesPerPicture = 6;
#endif
            // A scripted finger in the window too: screenshots and sound
            // checks of a moment the script reaches (with --fixed-step a
            // frame number names one moment).
            std::size_t nextEvent = 0;
            if (script)
                w.beforeFrame = [&script, &nextEvent, beforeFrame](platform::Engine& e, long long frame) {
                    const auto& events = script->events;
                    while (nextEvent < events.size() && events[nextEvent].frame <= frame)
                        e.GetInput().Queue(events[nextEvent++].event);
                    if (beforeFrame) beforeFrame(e, frame);
                };
            code = platform::RunWindow(engine, w);
#else
            return Fail("this build has no window; run with --headless");
#endif
        }
        content::WaitForGemContent();  // a first launch may still be making them
    } catch (const platform::ConfigError& e) {
        return Fail(e.what());
#ifdef GLINTORA_HAVE_WINDOW
    } catch (const platform::WindowError& e) {
        return Fail(e.what());
#endif
    }
    // Whatever is still queued gets a last try; a run that could not save
    // must not end as if it had.
    if (!prefs->Commit()) {
        std::cerr << "glintora: progress could not be saved: " << prefs->SaveProblem() << " ("
                  << prefs->QueuedWrites() << " values are lost)\n";
        return 3;
    }
    return code;
}
