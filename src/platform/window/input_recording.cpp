#include "platform/window/input_recording.h"

#include <cerrno>
#include <cstring>

#include "platform/window/window_runtime.h"

namespace platform {

namespace {

const char* ActionName(PointerAction a) {
    switch (a) {
        case PointerAction::Down: return "down";
        case PointerAction::Move: return "move";
        case PointerAction::Up: return "up";
    }
    return "move";
}

}  // namespace

InputRecording::InputRecording(const std::string& path, std::uint32_t seed, int width, int height) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        throw WindowError("cannot write the recording " + path + ": " + std::strerror(errno));
    std::fprintf(file_, "# glintora recording 1\n# seed %u\n# size %dx%d\n", static_cast<unsigned>(seed), width,
                 height);
}

InputRecording::~InputRecording() {
    if (file_) std::fclose(file_);
}

void InputRecording::Resized(long long frame, int width, int height) {
    std::fprintf(file_, "# resize %lld %dx%d\n", frame, width, height);
}

void InputRecording::Frame(long long frame, float dt, const std::vector<PointerEvent>& events) {
    // %.9g round-trips a float exactly, so the replay steps the same times.
    // A replay rejects a zero duration; two frames are never at the same instant anyway.
    std::fprintf(file_, "%lld dt %.9g\n", frame, static_cast<double>(dt > 1e-6f ? dt : 1e-6f));
    for (const PointerEvent& e : events)
        std::fprintf(file_, "%lld %s %.9g %.9g\n", frame, ActionName(e.action), static_cast<double>(e.x),
                     static_cast<double>(e.y));
}

void InputRecording::Flush() { std::fflush(file_); }

}  // namespace platform
