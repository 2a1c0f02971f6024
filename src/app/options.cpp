/*
 * Turns the argument list into an Options value and supplies the help text. ParseOptions walks the
 * list once from left to right, and an option that takes a value also consumes the argument after
 * it. Numbers go through helpers that check their range, while paths and the scene name are stored
 * as given, without a look at the disk. Bad input leaves as a UsageError, so the caller gets
 * either a complete Options or none.
 */
#include "app/options.h"

#include <optional>
#include <string_view>

#include "platform/system/input_limits.h"

namespace app {

// The defaults and option names are typed out by hand here: a change to the 540 by 960 in Options,
// or to a name compared in ParseOptions, has to be repeated in this text.
const char* UsageText() {
    return "usage: glintora [options]\n"
           "  --headless            run without a window (simulated 60 frames per second)\n"
           "  --data-dir DIR        where saves and event logs live (default: the per-user data folder)\n"
           "  --scene NAME          first scene: Loading (default) or Release_Game\n"
           "  --frames N            stop after N frames and exit 0\n"
           "  --seed N              seed of the game's random numbers\n"
           "  --size WxH            screen size in pixels (default 540x960)\n"
           "  --input FILE          replay pointer events: lines 'FRAME down|move|up X Y'\n"
           "  --settings FILE       settings file (default: the per-user config folder's settings.json)\n"
           "  --screenshot FILE     write the last frame as PNG (window only)\n"
           "  --record FILE         record the pointer events of a game played in the window\n"
           "  --fixed-step          window only: every frame advances the game by exactly 1/60 s\n"
           "  --safe-area T,R,B,L   keep the buttons this many pixels from the top, right, bottom and left edge\n"
           "  --autoplay N          let the built-in player play N levels, then exit\n"
           "  --verbose             every debug line on stderr too (they always go to DATA_DIR/debug.log)\n"
           "  --dev                 development tools on screen: the progress and machine resets\n"
           "  --help                this text\n";
}

namespace {

namespace limits = platform::limits;

// Both bounds are inclusive and are quoted in the error. The result is a long long, so a caller
// that casts it down must pass a `hi` that fits the narrower type.
long long ParseCount(const std::string& flag, const std::string& v, long long lo, long long hi) {
    if (auto n = limits::ParseWhole(v, lo, hi)) return *n;
    throw UsageError(flag + ": expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", got \"" + limits::Excerpt(v) + "\"");
}

// Four whole numbers, comma-separated, each at most a screen side.
std::array<int, 4> ParseSafeArea(const std::string& flag, const std::string& v) {
    std::array<int, 4> out{};
    std::size_t from = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The last number runs to the end of the string instead of to a comma. For "1,2,3" the
        // third search finds no comma, which gives nullopt below and so the error; for "1,2,3,4,5"
        // the last piece is "4,5" as a whole.
        const std::size_t comma = i + 1 < out.size() ? v.find(',', from) : v.size();
        const auto n = comma == std::string::npos
                           ? std::nullopt
                           : limits::ParseWhole(std::string_view(v).substr(from, comma - from), 0, limits::kMaxScreenSide);
        if (!n)
            throw UsageError(flag + ": expected T,R,B,L, four whole numbers of pixels from 0 to " +
                             std::to_string(limits::kMaxScreenSide) + ", got \"" + limits::Excerpt(v) + "\"");
        out[i] = static_cast<int>(*n);
        // A found comma lies inside the string, so `from` is at most v.size() on the next round,
        // which substr still accepts.
        from = comma + 1;
    }
    return out;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps `i` onto the value, so the loop's own ++i then moves past it. The value is taken
        // whatever it looks like: "--data-dir --dev" names a folder "--dev". `a` stays bound to
        // the option's own name, which the later error messages rely on.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        // An option given twice keeps its last value, and --help does not end the walk, so a bad
        // argument after it still throws.
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--dev") o.dev = true;
        else if (a == "--data-dir") o.dataDir = value();
        else if (a == "--scene") o.scene = value();
        else if (a == "--frames") o.frames = ParseCount(a, value(), 0, limits::kMaxFrames);
        else if (a == "--seed") o.seed = static_cast<std::uint32_t>(ParseCount(a, value(), 0, limits::kMaxSeed));
        else if (a == "--input") o.inputFile = value();
        else if (a == "--settings") o.settingsFile = value();
        else if (a == "--screenshot") o.screenshotFile = value();
        else if (a == "--record") o.recordFile = value();
        else if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--safe-area") o.safeArea = ParseSafeArea(a, value());
        else if (a == "--autoplay") o.autoplayLevels = static_cast<int>(ParseCount(a, value(), 1, limits::kMaxAutoplayLevels));
        else if (a == "--size") {
            const std::string& v = value();
            if (!limits::ParseScreenSize(v, o.width, o.height))
                throw UsageError("--size: expected WxH with sides from " + std::to_string(limits::kMinScreenSide) +
                                 " to " + std::to_string(limits::kMaxScreenSide) + ", got \"" + limits::Excerpt(v) +
                                 "\"");
            // Tells an explicit --size 540x960 from the same numbers left as defaults.
            o.sizeGiven = true;
        } else {
            throw UsageError("unknown option \"" + limits::Excerpt(a) + "\"");
        }
    }
    return o;
}

}  // namespace app
