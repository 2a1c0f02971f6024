/*
 * Works out the default data folder and settings file from environment variables; it only composes
 * paths and creates nothing.
 */
#include "app/paths.h"

#include <cstdlib>

namespace app {
namespace {
std::filesystem::path Home() {
    const char* h = std::getenv("HOME");
    // An empty HOME counts as unset, as do empty XDG variables below.
    return h && *h ? std::filesystem::path(h) : std::filesystem::current_path();
}
std::filesystem::path XdgDir(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
    return Home() / fallback;
}
}  // namespace

std::filesystem::path DefaultDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share") / "glintora"; }
std::filesystem::path DefaultSettingsFile() { return XdgDir("XDG_CONFIG_HOME", ".config") / "glintora" / "settings.json"; }

}  // namespace app
