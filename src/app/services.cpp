#include "app/services.h"

#include <string>
#include <system_error>

#include "app/paths.h"
#include "keys/preference_keys.h"
#include "platform/mail/mail_client_factory.h"
#include "platform/storage/line_file.h"
#include "platform/system/host.h"

namespace app {
namespace {

std::filesystem::path MakeDataFolder(const Options& opt) {
    std::filesystem::path dir = opt.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(opt.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        throw LaunchError("cannot create the data folder " + dir.string() + ": " +
                          (ec ? ec.message() : std::string("not a folder")));
    return dir;
}

void LoadFiles(Services& s, const Options& opt) {
    try {
        s.settings = platform::Settings::Load(opt.settingsFile.empty() ? DefaultSettingsFile()
                                                                        : std::filesystem::path(opt.settingsFile));
        if (!opt.settingsFile.empty() && !std::filesystem::exists(opt.settingsFile))
            throw LaunchError("settings file " + opt.settingsFile + " does not exist");
        // A page has no files of its own for a setting to name.
        if (!platform::HostIsPage()) s.settings.CheckNamedFiles();
        s.tunables = content::Tunables::Load(content::DefaultAssetsDir());
        s.sounds = content::LoadGameSounds(content::DefaultAssetsDir());
        if (!opt.inputFile.empty()) s.script = platform::InputScript::Load(opt.inputFile);
    } catch (const platform::ConfigError& e) {
        throw LaunchError(e.what());
    } catch (const platform::InputScriptError& e) {
        throw LaunchError(e.what());
    }
}

std::unique_ptr<platform::SqlitePreferences> OpenSaves(const std::filesystem::path& dataDir) {
    try {
        return std::make_unique<platform::SqlitePreferences>(dataDir / "prefs.sqlite3");
    } catch (const std::exception& e) {
        throw LaunchError(e.what());
    }
}

// Event logs are cut over to NAME.1 once they pass this many bytes.
std::uint64_t EventLogBound(const platform::Settings& settings) {
    int bound = 0;
    try {
        bound = settings.GetInt("event_log_max_bytes", static_cast<int>(platform::LineFile::kDefaultMaxBytes));
    } catch (const platform::ConfigError& e) {
        throw LaunchError(e.what());
    }
    if (bound < 4096)
        throw LaunchError("settings: event_log_max_bytes must be at least 4096, got " + std::to_string(bound));
    return static_cast<std::uint64_t>(bound);
}

std::unique_ptr<platform::MailClient> ChooseMailClient(Services& s) {
    // In a page the review goes through the player's mail app or the relay;
    // the desktop sends it over SMTP when the build can.
    return platform::MakeMailClient(
        {s.settings.GetString("feedback_relay_url"), [&s](const std::string& url) { s.device->OpenUrl(url); }});
}

}  // namespace

Services::Services(const Options& opt) : dataDir(MakeDataFolder(opt)) {
    // The debug log keeps the console quiet: its lines go to the data
    // folder, and to stderr only with --verbose (warnings and errors always).
    debugLog.emplace(dataDir / "debug.log", opt.verbose);
    LoadFiles(*this, opt);
    // A second copy on the same folder would overwrite this one's progress.
    folderLock.emplace(dataDir);
    if (!folderLock->Held()) throw LaunchError(folderLock->Problem());
    prefs = OpenSaves(dataDir);
    const std::uint64_t logBytes = EventLogBound(settings);
    try {
        // Nothing about analytics leaves the game, or even reaches the disk,
        // before the privacy policy is accepted.
        analytics.emplace(settings, dataDir, logBytes, [p = prefs.get()] { return p->GetInt(keys::PolicyAccepted) == 1; });
    } catch (const platform::ConfigError& e) {
        throw LaunchError(e.what());
    }
    platform::KeepDataFolderWithTheHost();
    mail = ChooseMailClient(*this);
}

}  // namespace app
