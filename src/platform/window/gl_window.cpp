// The window's opening and closing; see gl_window.h.
#include "platform/window/gl_window.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform {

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

namespace {

// Mesa's and Google's CPU renderers, by the names they give.
bool SoftwareRenderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    const std::string renderer = name;
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace

SdlVideo::SdlVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("the display cannot be opened: ") + SDL_GetError() + kHeadlessHint);
}

SdlVideo::~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last one out also lets SDL close its D-Bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

GlWindow::GlWindow(const WindowOptions& o) {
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
    // SDL must not wait in the swap: the browser calls the frames (RunWindowInPage).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    bool fullscreen = o.fullscreen;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    fullscreen = true;
#endif
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifndef __EMSCRIPTEN__
    // A window tried and given up (below) must never be seen: on a desktop
    // it would flash, and a tool driving the pointer could find it first
    // and hold on to a window that is gone. It shows once it is the one.
    flags = (flags & ~static_cast<Uint32>(SDL_WINDOW_SHOWN)) | SDL_WINDOW_HIDDEN;
#endif
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    // Edges smoothed by four samples a pixel where the device offers them;
    // where it does not, the window opens without (and looks as it used to).
    // A software renderer does offer them, but there they cost more than a
    // whole frame (an empty 540x960 window: 5 ms without, 13 ms with, on
    // two cores), so it is given the window without.
    std::string contextError;
    for (int samples : {4, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(o.width, 1), std::max(o.height, 1), flags);
        if (!window) continue;
        context = SDL_GL_CreateContext(window);
        if (context && (samples == 0 || !SoftwareRenderer())) break;
        contextError = context ? "" : SDL_GetError();
        if (context) SDL_GL_DeleteContext(context);
        context = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!window && !contextError.empty())
        throw WindowError("no OpenGL ES 3.0 context: " + contextError + kHeadlessHint);
    if (!window)
        throw WindowError(std::string("the window cannot be created (is OpenGL ES 3.0 available?): ") +
                          SDL_GetError() + kHeadlessHint);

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
    SDL_ShowWindow(window);
}

}  // namespace platform
