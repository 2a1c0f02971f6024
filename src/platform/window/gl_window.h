// Opening the game's window: SDL's video, the driver it uses and an
// OpenGL ES 3.0 context. Every failure is a WindowError that says how to
// play without a window.
#pragma once

#include <SDL.h>

#include "platform/math/vector.h"
#include "platform/window/window_runtime.h"

namespace platform {

inline constexpr const char* kHeadlessHint = "; run with --headless to play without a window";

// Without a hint SDL on a box without X tries wayland, complains about
// XDG_RUNTIME_DIR and quietly falls back to an invisible offscreen window.
// We pick the driver from the environment and refuse when there is none.
void ChooseVideoDriver();

// SDL's video and events for as long as a window runs.
struct SdlVideo {
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

// The window and its context. `vsync` says only what the driver claims.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;

    explicit GlWindow(const WindowOptions& o);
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

}  // namespace platform
