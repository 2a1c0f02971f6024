// Pointer input replayed from a file, one event per line:
//   FRAME down|move|up X Y     (window pixels, y down from the top)
// and, as written by the window's --record, optional extras:
//   FRAME dt SECONDS           (that frame's duration; default 1/60 s)
//   # seed N                   (the seed the game was played with)
//   # size WxH                 (the screen it was played on)
// Other lines starting with '#' and blank lines are ignored. A line that
// does not parse is an error naming the file and the line number.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/input.h"
#include "platform/math/vector.h"

namespace platform {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InputScript {
    struct Timed {
        long long frame;
        PointerEvent event;
    };
    std::vector<Timed> events;                  // in file order
    std::map<long long, float> frameDurations;  // frames with a recorded duration
    std::optional<std::uint32_t> seed;
    std::optional<Vector2> size;

    static InputScript Load(const std::filesystem::path& file);
    static InputScript Parse(const std::string& text, const std::string& sourceName);
};

}  // namespace platform
