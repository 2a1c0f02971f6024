// The window's frame loop: each frame takes the window's events, steps the
// engine, draws, swaps and waits for the next; see window_runtime.h.
#include "platform/window/window_runtime.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/system/log.h"
#include "platform/window/drawing/draw_warm_up.h"
#include "platform/window/drawing/scene_renderer.h"
#include "platform/window/drawing/ui_renderer.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/gl_window.h"
#include "platform/window/input_recording.h"

namespace platform {

namespace {

#ifdef __EMSCRIPTEN__
EM_JS(void, TellPageTheGameEnded, (int code), { Module.glintoraExitCode = code; });
#endif

// Mouse left button and the first finger are one primary pointer; whichever
// went down first owns it until it comes up. Synthetic mouse events SDL makes
// from touches are ignored so a tap does not count twice.
class PointerTranslator {
public:
    void Handle(const SDL_Event& e, const GlWindow& w, std::vector<PointerEvent>& out) {
        Vector2 scale = w.PixelsPerPoint();
        Vector2 size = w.Drawable();
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || owner_ != Owner::None)
                    break;
                owner_ = Owner::Mouse;
                Emit(out, PointerAction::Down, e.button.x * scale.x, e.button.y * scale.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || owner_ != Owner::Mouse) break;
                Emit(out, PointerAction::Move, e.motion.x * scale.x, e.motion.y * scale.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || owner_ != Owner::Mouse)
                    break;
                owner_ = Owner::None;
                Emit(out, PointerAction::Up, e.button.x * scale.x, e.button.y * scale.y);
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || owner_ != Owner::None) break;
                owner_ = Owner::Finger;
                finger_ = e.tfinger.fingerId;
                Emit(out, PointerAction::Down, e.tfinger.x * size.x, e.tfinger.y * size.y);
                break;
            case SDL_FINGERMOTION:
                if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) break;
                Emit(out, PointerAction::Move, e.tfinger.x * size.x, e.tfinger.y * size.y);
                break;
            case SDL_FINGERUP:
                if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) break;
                owner_ = Owner::None;
                Emit(out, PointerAction::Up, e.tfinger.x * size.x, e.tfinger.y * size.y);
                break;
            default: break;
        }
    }
    // Focus went away with the pointer down: its release will never arrive,
    // so the game must not believe it is still held.
    void Release(std::vector<PointerEvent>& out) {
        if (owner_ == Owner::None) return;
        owner_ = Owner::None;
        Emit(out, PointerAction::Up, last_.x, last_.y);
    }

private:
    enum class Owner { None, Mouse, Finger };
    void Emit(std::vector<PointerEvent>& out, PointerAction a, float x, float y) {
        last_ = {x, y};
        out.push_back({a, x, y});
    }
    Owner owner_ = Owner::None;
    SDL_FingerID finger_ = 0;
    Vector2 last_{};
};

void WriteScreenshot(const std::string& path, Vector2 size) {
    int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The framebuffer has no meaningful alpha for a picture: store it opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4))
        DebugWarning("the screenshot " + path + " could not be written");
}

struct Renderers {
    TextureCache textures;
    VariantLog variants;
    SceneRenderer scene{textures, variants};
    UiRenderer ui;
    DrawWarmUp warmUp{scene, ui, textures, variants};
    explicit Renderers(const std::string& fonts) : ui(textures, variants, fonts) {}
};

// What a frame may spend getting the renderers ready, on top of its own
// drawing: a loading screen's frame stays well inside 60 Hz.
constexpr std::chrono::milliseconds kWarmUpBudget{4};

void DrawFrame(Renderers& r, Engine& engine, Vector2 size, double seconds, bool warmUp) {
    if (warmUp) r.warmUp.Run(kWarmUpBudget);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glDepthMask(GL_TRUE);
    glClearColor(0.96f, 0.9f, 0.92f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The backdrop goes behind the opaque meshes rather than under them, so
    // the pixels they cover are not shaded twice.
    if (!r.scene.Draw(engine, size, [&] { r.ui.DrawBackdropBehind(size); })) {
        r.ui.Begin(size);
        r.ui.DrawBackdrop();
    }
    r.ui.Begin(size);
    r.ui.DrawCanvases(engine, seconds);
    r.ui.EndFrame();
}

// The font is checked before anything opens, so a missing package is named
// at once; the renderers check it again when they load it.
void CheckFonts(const std::string& directory) {
    for (const std::string& f : {TextCache::RegularFont(directory), TextCache::BoldFont(directory)})
        if (SDL_RWops* rw = SDL_RWFromFile(f.c_str(), "rb")) SDL_RWclose(rw);
        else
            throw WindowError("the font " + f + " is missing: install the package fonts-dejavu-core (scripts/setup does)" +
                              kHeadlessHint);
}

struct Polled {
    bool closed = false;
    bool resized = false;
};

// This frame's window events: pointer events into `events`, text into the
// focused field, focus changes to the engine.
Polled PollEvents(Engine& engine, const GlWindow& window, PointerTranslator& pointer, std::vector<PointerEvent>& events) {
    Polled polled;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: polled.closed = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.NotifyFocusGained();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointer.Release(events);
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) polled.resized = true;
                break;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
            case SDL_APP_DIDENTERFOREGROUND: engine.NotifyFocusGained(); break;
#endif
            case SDL_TEXTINPUT:
                if (UiTextInput* in = engine.Ui().FocusedInput()) in->AppendText(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE)
                    if (UiTextInput* in = engine.Ui().FocusedInput()) in->Backspace();
                break;
            default: pointer.Handle(e, window, events); break;
        }
    }
    return polled;
}

// Text input follows the focused field (on phones this shows the keyboard).
void FollowTextInput(Engine& engine) {
    bool wantText = engine.Ui().FocusedInput() != nullptr;
    if (wantText != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

using Clock = std::chrono::steady_clock;

// Everything a running window keeps from one frame to the next.
struct WindowLoop {
    Engine& engine;
    const WindowOptions& options;
    GlWindow window;
    Renderers renderers;
    Vector2 size;
    std::optional<InputRecording> recording;
    PointerTranslator pointer;
    std::vector<PointerEvent> events;
    // A fixed step must not run ahead of real time, and a driver that says it
    // waits for the display may not (SDL's offscreen one returns at once), so
    // such a run is held to 60 Hz by the clock. A free step is held only
    // where the driver owns to no vsync: a faster display may show every frame.
    const bool paced;
    FramePacer pacer = FramePacer::SixtyHertz();
    Clock::time_point start, previous;
    int screenLoads = 0;
    bool held = false;

    WindowLoop(Engine& e, const WindowOptions& o)
        : engine(e),
          options(o),
          window(o),
          renderers(o.fontDirectory),
          size(window.Drawable()),
          paced(o.paced && (o.fixedStep || !window.vsync)) {
        SDL_StopTextInput();  // desktop SDL starts with text input on; the game turns it on for its fields
        engine.SetScreenSize(size);
        if (!o.recordPath.empty())
            recording.emplace(o.recordPath, o.seed, static_cast<int>(size.x), static_cast<int>(size.y));
        start = previous = Clock::now();
        screenLoads = engine.SceneLoadCount();
    }
};

// This frame's events into the engine (and the recording); false when the
// window was closed.
bool TakeInput(WindowLoop& w, long long frame) {
    w.events.clear();
    const Polled polled = PollEvents(w.engine, w.window, w.pointer, w.events);
    if (polled.closed) return false;
    if (polled.resized) {
        w.size = w.window.Drawable();
        w.engine.SetScreenSize(w.size);
        if (w.recording) w.recording->Resized(frame, static_cast<int>(w.size.x), static_cast<int>(w.size.y));
    }
    for (const PointerEvent& pe : w.events) w.engine.GetInput().Queue(pe);
    if (w.options.beforeFrame) w.options.beforeFrame(w.engine, frame);
    return true;
}

// The engine's share of a frame.
struct StepTimes {
    Clock::time_point start, end;
};

StepTimes StepGame(WindowLoop& w, long long frame, Clock::time_point frameStart) {
    // The real frame duration, with the first frame at a nominal 60 Hz and
    // a stall (a dragged window, a debugger) capped so the game does not jump.
    const float dt = frame == 0 || w.options.fixedStep
                         ? 1.f / 60.f
                         : std::clamp(std::chrono::duration<float>(frameStart - w.previous).count(), 0.f, 0.1f);
    w.previous = frameStart;
    if (w.recording) w.recording->Frame(frame, dt, w.events);
    StepTimes times;
    times.start = Clock::now();
    w.engine.Step(dt);
    times.end = Clock::now();
    FollowTextInput(w.engine);
    return times;
}

// Draws the frame and swaps, or holds the last picture up while a screen
// that has just been built gets ready; answers whether it held.
bool ShowFrame(WindowLoop& w, long long frame, Clock::time_point frameStart, bool last) {
    const WindowOptions& o = w.options;
    // The caret blinks on game time too when the step is fixed, so pictures repeat.
    const double shown = o.fixedStep ? static_cast<double>(frame) / 60.0
                                     : std::chrono::duration<double>(frameStart - w.start).count();
    // A screen that has just been built is not drawn in the frame that
    // built it: that frame makes its text and pictures while the last
    // picture stays up, and the next one draws it. Never two frames in a
    // row, and not where frames must repeat (a fixed step) or it is the last.
    const bool newScreen = w.engine.SceneLoadCount() != w.screenLoads;
    w.screenLoads = w.engine.SceneLoadCount();
    const bool hold = newScreen && !w.held && frame > 0 && !last && !o.fixedStep;
    w.held = hold;
    if (hold) {
        w.renderers.ui.Prepare(w.engine, w.size);
        return true;
    }
    // The first frame shows as soon as it can; getting ready starts after.
    DrawFrame(w.renderers, w.engine, w.size, shown, frame > 0 && !o.fixedStep);
    if (last && !o.screenshotPath.empty()) WriteScreenshot(o.screenshotPath, w.size);  // before the swap
    SDL_GL_SwapWindow(w.window.window);
    return false;
}

// Now and then the caches let go of what no screen has used for a while,
// and the recording reaches the disk.
void SweepNowAndThen(WindowLoop& w, long long frame) {
    if (frame % 120 != 0) return;
    w.renderers.scene.Sweep();
    w.renderers.textures.Sweep();
    if (w.recording) w.recording->Flush();
}

void RecordStats(WindowLoop& w, long long frame, Clock::time_point frameStart, StepTimes step, bool held) {
    WindowStats* stats = w.options.stats;
    if (!stats) return;
    const auto frameEnd = Clock::now();
    if (frame == 0) stats->firstFrameShown = frameEnd;
    stats->frameSeconds.push_back(std::chrono::duration<double>(frameEnd - frameStart).count());
    stats->stepSeconds.push_back(std::chrono::duration<double>(step.end - step.start).count());
    stats->textImagesMade.push_back(w.renderers.ui.TextImagesMade());
    if (held) stats->heldFrames.push_back(frame);
}

// A page's frames come from the display's refreshes (RunWindowInPage): it
// has nothing to wait for.
void WaitForNextFrame(WindowLoop& w) {
#ifdef __EMSCRIPTEN__
    (void)w;
#else
    if (w.paced) w.pacer.FrameDone();
#endif
}

// One frame: input, step, picture, upkeep; false when the run is over.
bool RunFrame(WindowLoop& w, long long frame) {
    const WindowOptions& o = w.options;
    const auto frameStart = Clock::now();
    if (!TakeInput(w, frame)) return false;
    const StepTimes step = StepGame(w, frame, frameStart);
    const bool last = w.engine.QuitRequested() || (o.frames >= 0 && frame + 1 >= o.frames);
    // A fixed-step run is there to repeat: the renderers get ready whole in
    // the first frame that asks, drawn or not, so the way into the game
    // comes on the same frame however fast the machine is.
    if (o.fixedStep && frame > 0) w.renderers.warmUp.RunWhole();
    // Frames without a picture go straight on to the next.
    if (!last && o.framesPerPicture > 1 && frame % o.framesPerPicture != 0) return true;
    const bool held = ShowFrame(w, frame, frameStart, last);
    SweepNowAndThen(w, frame);
    RecordStats(w, frame, frameStart, step, held);
    if (o.afterFrame) o.afterFrame(w.engine, frame);
    if (w.engine.QuitRequested()) return false;
    WaitForNextFrame(w);
    return true;
}

// What the last frame leaves: the recording on disk, the stats complete;
// answers the run's exit code.
int EndRun(WindowLoop& w) {
    if (w.recording) w.recording->Flush();
    if (w.options.stats) w.options.stats->variantsMetCold = w.renderers.variants.MissedCount();
    return w.engine.QuitRequested() ? w.engine.ExitCode() : 0;
}

#ifdef __EMSCRIPTEN__
// A page's run between the browser's calls: the heap keeps it, as nothing
// on the stack outlives a frame.
struct PageRun {
    SdlVideo video;
    WindowLoop loop;
    std::function<int(int)> ended;
    long long frame = 0;
    PageRun(Engine& e, const WindowOptions& o, std::function<int(int)> end) : loop(e, o), ended(std::move(end)) {}
};

// A page does not close when the game ends (the built-in player's last
// level): the loop stops, its last picture stays up and the page learns the
// exit code. The run itself stays, as the window and the picture are its.
void EndPageRun(PageRun& run) {
    emscripten_cancel_main_loop();
    TellPageTheGameEnded(run.ended(EndRun(run.loop)));
}

void PageFrame(void* arg) {
    PageRun& run = *static_cast<PageRun*>(arg);
    try {
        const long long frames = run.loop.options.frames;
        const bool more = RunFrame(run.loop, run.frame);
        ++run.frame;
        if (!more || (frames >= 0 && run.frame >= frames)) EndPageRun(run);
    } catch (const std::exception& e) {
        // Thrown into the browser it would say nothing; the page shows that the game stopped.
        DebugLog(std::string("the game stopped: ") + e.what());
        std::abort();
    }
}
#endif

}  // namespace

int RunWindow(Engine& engine, const WindowOptions& options) {
    CheckFonts(options.fontDirectory);
    ChooseVideoDriver();
    SdlVideo video;
    WindowLoop loop(engine, options);
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame)
        if (!RunFrame(loop, frame)) break;
    return EndRun(loop);
}

#ifdef __EMSCRIPTEN__
void RunWindowInPage(Engine& engine, const WindowOptions& options, std::function<int(int)> ended) {
    CheckFonts(options.fontDirectory);
    ChooseVideoDriver();
    PageRun* run = new PageRun(engine, options, std::move(ended));  // kept for as long as the page lives
    if (options.frames == 0) {
        TellPageTheGameEnded(run->ended(EndRun(run->loop)));
        return;
    }
    // The first frame at once, as in a window; the rest at the display's
    // refreshes. A hidden tab gets none, so the game rests while it is not seen.
    emscripten_set_main_loop_arg(PageFrame, run, 0, 0);
    PageFrame(run);
}
#endif

}  // namespace platform
