// What a run of the game sets up before its engine and keeps until after it:
// the data folder and its lock, the debug log, the settings, the designer's
// files, the saves, the analytics services and the mail client. Destroyed
// in the reverse order, after the engine, so the last frame's events and
// writes are kept.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/analytics_setup.h"
#include "app/options.h"
#include "content/sounds/sound_library.h"
#include "content/tunables.h"
#include "platform/headless/input_script.h"
#include "platform/mail/mail.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "platform/storage/debug_log_file.h"
#include "platform/system/data_folder_lock.h"
#include "platform/system/device.h"
#include "platform/system/settings.h"

namespace app {

// Why the game cannot start; main prints it and exits with status 2.
class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The members are made in this order and destroyed in the reverse one: the
// debug log outlives everything that may still log, the folder lock the saves
// it guards, and the device the mail client that opens links through it.
struct Services {
    // Throws LaunchError with a message for the player.
    explicit Services(const Options& options);
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    std::filesystem::path dataDir;
    std::optional<platform::DebugLogFile> debugLog;
    platform::Settings settings;
    std::optional<content::Tunables> tunables;
    std::optional<content::GameSounds> sounds;
    std::optional<platform::InputScript> script;
    std::optional<platform::DataFolderLock> folderLock;
    std::unique_ptr<platform::SqlitePreferences> prefs;
    std::optional<AnalyticsServices> analytics;
    std::unique_ptr<platform::Device> device;  // made with the engine (game_run.h)
    std::unique_ptr<platform::MailClient> mail;
};

}  // namespace app
