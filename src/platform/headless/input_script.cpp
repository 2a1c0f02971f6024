#include "input_script.h"

#include <fstream>
#include <sstream>

namespace platform {

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw InputScriptError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

namespace {

bool ParseSize(const std::string& s, Vector2& out) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t a = 0, b = 0;
        int w = std::stoi(s.substr(0, x), &a);
        int h = std::stoi(s.substr(x + 1), &b);
        if (a != x || b != s.size() - x - 1 || w <= 0 || h <= 0) return false;
        out = {static_cast<float>(w), static_cast<float>(h)};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& source) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    long long lastFrame = -1;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        auto fail = [&](const std::string& why) {
            throw InputScriptError(source + ":" + std::to_string(number) + ": " + why + ": \"" + line + "\"");
        };
        if (first[0] == '#') {
            std::string key, value;
            if (words >> key >> value) {
                if (key == "seed") {
                    try {
                        script.seed = static_cast<std::uint32_t>(std::stoul(value));
                    } catch (const std::exception&) {
                        fail("bad seed");
                    }
                } else if (key == "size") {
                    Vector2 s;
                    if (!ParseSize(value, s)) fail("bad size, expected WxH");
                    script.size = s;
                }
            }
            continue;
        }
        long long frame = 0;
        try {
            std::size_t used = 0;
            frame = std::stoll(first, &used);
            if (used != first.size() || frame < 0) fail("expected a frame number");
        } catch (const InputScriptError&) {
            throw;
        } catch (const std::exception&) {
            fail("expected a frame number");
        }
        if (frame < lastFrame) fail("frames must not go backwards");
        lastFrame = frame;
        std::string action;
        if (!(words >> action)) fail("expected down, move, up or dt");
        std::string rest;
        if (action == "dt") {
            float dt = 0;
            if (!(words >> dt) || !(dt > 0 && dt < 10)) fail("expected a frame duration in seconds");
            if (words >> rest) fail("unexpected text after the duration");
            script.frameDurations[frame] = dt;
            continue;
        }
        PointerAction a = PointerAction::Down;
        if (action == "down") a = PointerAction::Down;
        else if (action == "move") a = PointerAction::Move;
        else if (action == "up") a = PointerAction::Up;
        else fail("expected down, move, up or dt");
        float x = 0, y = 0;
        if (!(words >> x >> y)) fail("expected X and Y in pixels");
        if (!(x == x) || !(y == y)) fail("expected X and Y in pixels");
        if (words >> rest) fail("unexpected text after the coordinates");
        script.events.push_back({frame, {a, x, y}});
    }
    return script;
}

}  // namespace platform
