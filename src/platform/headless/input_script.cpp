/*
 * Turns a recorded input file into an InputScript: Load reads the whole file and hands its text to
 * Parse, which goes through it line by line. A leading '#' marks metadata; otherwise a frame
 * number and an action select either a duration or a pointer event. A line that fails a check
 * throws InputScriptError, so a caller gets a complete script or none.
 */
#include "platform/headless/input_script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/system/input_limits.h"

namespace platform {

InputScript InputScript::Load(const std::filesystem::path& file) {
    // With an error_code, a filesystem failure makes the check false instead of throwing another
    // exception type.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw InputScriptError(file.string() + ": " +
                               (std::filesystem::exists(file, ec) ? "is not a file" : "does not exist"));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputScriptError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw InputScriptError(file.string() + ": cannot be read");
    return Parse(ss.str(), file.string());
}

InputScript InputScript::Parse(const std::string& text, const std::string& source) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Starts at -1 so that frame 0 passes the order check. Equal frames pass too, so one frame can
    // hold a dt and several events.
    long long lastFrame = -1;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        // Always throws, so the code after a failed check may dereference its optionals.
        auto fail = [&](const std::string& why) {
            throw InputScriptError(source + ":" + std::to_string(number) + ": " + why + ": \"" +
                                   limits::Excerpt(line) + "\"");
        };
        if (first[0] == '#') {
            std::string key, value;
            // The '#' must stand apart from the key: in "#seed 5" the first word is "#seed" and
            // the key reads "5" with no value, so the line is ignored.
            if (words >> key >> value) {
                if (key == "seed") {
                    auto seed = limits::ParseWhole(value, 0, limits::kMaxSeed);
                    if (!seed) fail("bad seed, expected a whole number from 0 to " + std::to_string(limits::kMaxSeed));
                    script.seed = static_cast<std::uint32_t>(*seed);
                } else if (key == "size") {
                    int w = 0, h = 0;
                    if (!limits::ParseScreenSize(value, w, h))
                        fail("bad size, expected WxH with sides from " + std::to_string(limits::kMinScreenSide) +
                             " to " + std::to_string(limits::kMaxScreenSide));
                    script.size = Vector2{static_cast<float>(w), static_cast<float>(h)};
                }
            }
            continue;
        }
        auto parsedFrame = limits::ParseWhole(first, 0, limits::kMaxFrames - 1);
        if (!parsedFrame) fail("expected a frame number from 0 to " + std::to_string(limits::kMaxFrames - 1));
        const long long frame = *parsedFrame;
        if (frame < lastFrame) fail("frames must not go backwards");
        lastFrame = frame;
        std::string action;
        if (!(words >> action)) fail("expected down, move, up or dt");
        std::string rest;
        if (action == "dt") {
            std::string text;
            std::optional<float> dt;
            if (words >> text) dt = limits::ParseFinite(text);
            if (!dt || !(*dt > 0 && *dt < 10)) fail("expected a frame duration in seconds, above 0 and below 10");
            if (words >> rest) fail("unexpected text after the duration");
            // A later dt for the same frame replaces the earlier one.
            script.frameDurations[frame] = *dt;
            continue;
        }
        PointerAction a = PointerAction::Down;
        if (action == "down") a = PointerAction::Down;
        else if (action == "move") a = PointerAction::Move;
        else if (action == "up") a = PointerAction::Up;
        else fail("expected down, move, up or dt");
        std::string xs, ys;
        std::optional<float> x, y;
        // A missing Y leaves both values unset, so it fails with the same message as a malformed
        // number.
        if (words >> xs >> ys) {
            x = limits::ParseFinite(xs);
            y = limits::ParseFinite(ys);
        }
        if (!x || !y || std::fabs(*x) > limits::kMaxPointerCoordinate || std::fabs(*y) > limits::kMaxPointerCoordinate)
            fail("expected X and Y in pixels");
        if (words >> rest) fail("unexpected text after the coordinates");
        // The order check above keeps events sorted by frame; RunHeadless needs that, as it walks
        // them with an index that only moves forward.
        script.events.push_back({frame, {a, *x, *y}});
    }
    return script;
}

}  // namespace platform
