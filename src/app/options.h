// The command line of build/glintora.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;       // empty: the per-user data folder
    std::string scene;         // empty: the loading screen
    long long frames = -1;
    std::optional<std::uint32_t> seed;
    int width = 540, height = 960;
    bool sizeGiven = false;
    std::string inputFile;
    std::string settingsFile;  // empty: the per-user config folder's settings.json
    std::string screenshotFile;
    std::string recordFile;
    bool fixedStep = false;
    // What a notch or status bar takes from each edge: top, right, bottom,
    // left, in pixels of the window (the page passes the phone's).
    std::array<int, 4> safeArea{};
    int autoplayLevels = 0;
    bool help = false;
    bool verbose = false;      // debug lines on stderr as well as in DATA_DIR/debug.log
    bool dev = false;          // development tools on screen (the progress resets)
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseOptions(const std::vector<std::string>& args);  // throws UsageError
const char* UsageText();

}  // namespace app
