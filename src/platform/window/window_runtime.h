// The game in a real window: SDL2 with an OpenGL ES 3.0 context. RunWindow
// feeds the engine the window's pointer, focus, size and text events, steps it
// with the real frame duration and draws every frame (scenes, particles, UI).
// It does not own the engine or its services, and it never decides game
// matters: it stops when the engine asks to quit or after the given frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace platform {

// The window could not be opened: no display, no OpenGL ES 3.0, no font, or
// an output file that cannot be written. The message says what to do.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Timings of one run, for benchmarks. Frame time is the work of a frame
// (events, Step, drawing, swap), without the sleep that paces it to 60 fps.
struct WindowStats {
    std::chrono::steady_clock::time_point firstFrameShown{};  // after the first swap
    std::vector<double> frameSeconds;
    std::vector<double> stepSeconds;  // the engine's share of each frame
    std::vector<long long> heldFrames;  // frames that built a screen and showed the last picture
    std::vector<long long> textImagesMade;  // by the end of each frame, since the window opened
    // Shader variants first drawn after the warm-up began that it had not
    // made ahead (each stalls its frame on a software driver).
    int variantsMetCold = 0;
};

struct WindowOptions {
    int width = 540, height = 960;         // window pixels; ignored when fullscreen
    std::string screenshotPath;            // PNG of the last frame drawn, when set
    long long frames = -1;                 // stop after this many frames; -1: until quit
    std::string recordPath;                // pointer events + frame times, replayable headless
    std::uint32_t seed = 1;                // written into the recording (the engine's seed)
    bool fullscreen = false;               // always on phones
    // Every frame advances the game by exactly 1/60 s, whatever the real frame
    // took, so `frames` + `screenshotPath` catch the same moment every run.
    // Frames are still paced to 60 Hz so real input arrives as it would.
    bool fixedStep = false;
    // Frames are paced to 60 Hz where the display does not hold them there:
    // with a fixed step always (a driver's word that it waits for the display
    // is not taken), otherwise where the driver has no vsync. A run nobody
    // plays by hand (the built-in player with a fixed step) may go as fast as
    // the machine allows.
    bool paced = true;
    // Draw only every Nth frame (the last one always): the game still steps
    // every frame, so it plays the same, only sooner where drawing is slow.
    int framesPerPicture = 1;
    std::string title = "Glintora";
    std::string fontDirectory = "/usr/share/fonts/truetype/dejavu";
    WindowStats* stats = nullptr;          // filled when set
    // Called before every frame's Step with its index; may queue input or quit.
    std::function<void(Engine&, long long frame)> beforeFrame;
    // Called once a drawn frame's work is done and timed (before the wait
    // for the next): what it does is counted in no frame's time.
    std::function<void(Engine&, long long frame)> afterFrame;
};

// Opens the window, runs the engine until it requests quit, the window is
// closed or `frames` frames have run, and returns the engine's exit code
// (0 when it did not ask to quit). Throws WindowError before the first frame
// when the window cannot be opened; never once the game runs. A page gets
// no picture from it until it returns: there the frames are RunWindowInPage's.
int RunWindow(Engine& engine, const WindowOptions& options);

#ifdef __EMSCRIPTEN__
// The same run in a page, where the browser owns the frames: this opens the
// window, shows the first frame and returns; the others come at the display's
// refreshes. When the run is over, `ended` gets what RunWindow would return
// and answers the exit code the page is told (Module.glintoraExitCode); the
// last picture stays up. The engine and the options must live as long as the
// page. Throws WindowError as RunWindow does, before the first frame.
void RunWindowInPage(Engine& engine, const WindowOptions& options, std::function<int(int)> ended);
#endif

}  // namespace platform
