// Where the game keeps its files on this machine.
#pragma once

#include <filesystem>

namespace app {

std::filesystem::path DefaultDataDir();      // $XDG_DATA_HOME/glintora or ~/.local/share/glintora
std::filesystem::path DefaultSettingsFile(); // $XDG_CONFIG_HOME/glintora/settings.json or ~/.config/...

}  // namespace app
