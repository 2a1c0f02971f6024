#include "platform/window/window_runtime.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/system/log.h"
#include "platform/window/draw_warm_up.h"
#include "platform/window/input_recording.h"
#include "platform/window/scene_renderer.h"
#include "platform/window/ui_renderer.h"

namespace platform {

namespace {

constexpr const char* kHeadlessHint = "; run with --headless to play without a window";

// Without a hint SDL on a box without X tries wayland, complains about
// XDG_RUNTIME_DIR and quietly falls back to an invisible offscreen window.
// We pick the driver from the environment and refuse when there is none.
void ChooseVideoDriver() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return;  // the user's choice stands (offscreen included)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x && *x) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    else if (wayland && *wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    else
        throw WindowError(std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set") + kHeadlessHint +
                          " (or under Xvfb: xvfb-run -s \"-screen 0 540x960x24\" ...)");
#endif
}

#ifdef __EMSCRIPTEN__
// In a page the loop gives the browser its turn once per frame and resumes at
// the display's next refresh (the frame loop itself is unwound by Asyncify).
// A hidden tab gets no refreshes, so the game rests while it is not seen.
EM_ASYNC_JS(void, WaitForDisplayRefresh, (), { await new Promise((resume) => requestAnimationFrame(resume)); });
EM_JS(void, TellPageTheGameEnded, (int code), { Module.glintoraExitCode = code; });
#endif

struct SdlVideo {
    SdlVideo() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw WindowError(std::string("the display cannot be opened: ") + SDL_GetError() + kHeadlessHint);
    }
    ~SdlVideo() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last one out also lets SDL close its D-Bus connection.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;

    GlWindow(const WindowOptions& o) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
        // A fixed-step run is there to repeat: one pixel per point on any screen.
        if (o.fixedStep) flags &= ~static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI);
        // The page waits for the display itself (WaitForDisplayRefresh).
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
        bool fullscreen = o.fullscreen;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        fullscreen = true;
#endif
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(o.width, 1), std::max(o.height, 1), flags);
        if (!window)
            throw WindowError(std::string("the window cannot be created (is OpenGL ES 3.0 available?): ") +
                              SDL_GetError() + kHeadlessHint);
        context = SDL_GL_CreateContext(window);
        if (!context) {
            std::string err = SDL_GetError();
            SDL_DestroyWindow(window);
            throw WindowError("no OpenGL ES 3.0 context: " + err + kHeadlessHint);
        }
        GLint major = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        if (major < 3) {
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            throw WindowError(std::string("the driver gives only ") +
                              reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                              ", OpenGL ES 3.0 is needed" + kHeadlessHint);
        }
        vsync = SDL_GL_SetSwapInterval(1) == 0;
    }
    ~GlWindow() {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    Vector2 Drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    Vector2 PixelsPerPoint() const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        Vector2 d = Drawable();
        return {ww > 0 ? d.x / static_cast<float>(ww) : 1.f, wh > 0 ? d.y / static_cast<float>(wh) : 1.f};
    }
};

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

}  // namespace

int RunWindow(Engine& engine, const WindowOptions& options) {
    using Clock = std::chrono::steady_clock;
    CheckFonts(options.fontDirectory);
    ChooseVideoDriver();
    SdlVideo video;
    GlWindow window(options);
    Renderers renderers(options.fontDirectory);
    SDL_StopTextInput();  // desktop SDL starts with text input on; the game turns it on for its fields

    Vector2 size = window.Drawable();
    engine.SetScreenSize(size);
    std::optional<InputRecording> recording;
    if (!options.recordPath.empty())
        recording.emplace(options.recordPath, options.seed, static_cast<int>(size.x), static_cast<int>(size.y));

    const auto start = Clock::now();
    auto previous = start;
    PointerTranslator pointer;
    std::vector<PointerEvent> events;
    int screenLoads = engine.SceneLoadCount();
    bool held = false;
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        const auto frameStart = Clock::now();
        events.clear();
        const Polled polled = PollEvents(engine, window, pointer, events);
        if (polled.closed) break;
        if (polled.resized) {
            size = window.Drawable();
            engine.SetScreenSize(size);
            if (recording) recording->Resized(frame, static_cast<int>(size.x), static_cast<int>(size.y));
        }
        for (const PointerEvent& pe : events) engine.GetInput().Queue(pe);
        if (options.beforeFrame) options.beforeFrame(engine, frame);

        // The real frame duration, with the first frame at a nominal 60 Hz and
        // a stall (a dragged window, a debugger) capped so the game does not jump.
        float dt = frame == 0 || options.fixedStep
                       ? 1.f / 60.f
                       : std::clamp(std::chrono::duration<float>(frameStart - previous).count(), 0.f, 0.1f);
        previous = frameStart;
        if (recording) recording->Frame(frame, dt, events);
        const auto stepStart = Clock::now();
        engine.Step(dt);
        const auto stepEnd = Clock::now();

        FollowTextInput(engine);

        // The caret blinks on game time too when the step is fixed, so pictures repeat.
        double shown = options.fixedStep ? static_cast<double>(frame) / 60.0
                                         : std::chrono::duration<double>(frameStart - start).count();
        const bool last = engine.QuitRequested() || (options.frames >= 0 && frame + 1 >= options.frames);
        // A fixed-step run is there to repeat: the renderers get ready whole in
        // the first frame that asks, drawn or not, so the way into the game
        // comes on the same frame however fast the machine is.
        if (options.fixedStep && frame > 0) renderers.warmUp.RunWhole();
        if (!last && options.framesPerPicture > 1 && frame % options.framesPerPicture != 0) continue;
        // A screen that has just been built is not drawn in the frame that
        // built it: that frame makes its text and pictures while the last
        // picture stays up, and the next one draws it. Never two frames in a
        // row, and not where frames must repeat (a fixed step) or it is the last.
        const bool newScreen = engine.SceneLoadCount() != screenLoads;
        screenLoads = engine.SceneLoadCount();
        const bool hold = newScreen && !held && frame > 0 && !last && !options.fixedStep;
        held = hold;
        if (hold) {
            renderers.ui.Prepare(engine, size);
        } else {
            // The first frame shows as soon as it can; getting ready starts after.
            DrawFrame(renderers, engine, size, shown, frame > 0 && !options.fixedStep);
            if (last && !options.screenshotPath.empty()) WriteScreenshot(options.screenshotPath, size);  // before the swap
            SDL_GL_SwapWindow(window.window);
        }
        if (frame % 120 == 0) {
            renderers.scene.Sweep();
            renderers.textures.Sweep();
            if (recording) recording->Flush();
        }
        const auto frameEnd = Clock::now();
        if (options.stats) {
            if (frame == 0) options.stats->firstFrameShown = frameEnd;
            options.stats->frameSeconds.push_back(std::chrono::duration<double>(frameEnd - frameStart).count());
            options.stats->stepSeconds.push_back(std::chrono::duration<double>(stepEnd - stepStart).count());
            options.stats->textImagesMade.push_back(renderers.ui.TextImagesMade());
            if (hold) options.stats->heldFrames.push_back(frame);
        }
        if (engine.QuitRequested()) break;
#ifdef __EMSCRIPTEN__
        WaitForDisplayRefresh();
        continue;
#endif
        if (!window.vsync && options.paced) {
            // No vsync (Xvfb, some drivers): pace to 60 Hz instead of spinning.
            auto busy = std::chrono::duration<double>(frameEnd - frameStart).count();
            if (busy < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - busy) * 1000.0));
        }
    }
    if (recording) recording->Flush();
    if (options.stats) options.stats->variantsMetCold = renderers.variants.MissedCount();
#ifdef __EMSCRIPTEN__
    // A page does not close when the game ends (the built-in player's last
    // level): its last picture stays up and the page learns the exit code.
    TellPageTheGameEnded(engine.QuitRequested() ? engine.ExitCode() : 0);
    for (;;) WaitForDisplayRefresh();
#endif
    return engine.QuitRequested() ? engine.ExitCode() : 0;
}

}  // namespace platform
