/*
 * Turns strings into white RGBA textures and keeps them in a map keyed by everything that shapes
 * the image: text, size, weight, wrap width and alignment. Get answers from that map or renders
 * and uploads once, opening fonts on demand, and stamps the entry with the current frame number.
 * EndFrame advances that number and frees entries whose stamp is too old, so it belongs once at
 * the end of each frame.
 */
#include "platform/window/drawing/text_cache.h"

#include <GLES3/gl3.h>

#include <filesystem>

#include "platform/system/log.h"
#include "platform/window/window_runtime.h"

namespace platform {

namespace {

// Counted in EndFrame calls: an image last used in frame 10 is freed by the call that moves frame_
// to 131.
constexpr long long kKeepFrames = 120;

}  // namespace

TextCache::TextCache(const std::string& dir) : regular_(RegularFont(dir)), bold_(BoldFont(dir)) {
    // Checked before TTF_Init, because a throw from a constructor skips the destructor and its
    // TTF_Quit.
    for (const std::string& f : {regular_, bold_})
        if (!std::filesystem::is_regular_file(f))
            throw WindowError("the font " + f +
                              " is missing: install the package fonts-dejavu-core (scripts/setup does), "
                              "or run with --headless");
    if (TTF_Init() != 0)  // counted: every TextCache pairs it with TTF_Quit
        throw WindowError(std::string("SDL_ttf does not start: ") + TTF_GetError() + "; run with --headless");
}

TextCache::~TextCache() {
    for (auto& [key, e] : images_) glDeleteTextures(1, &e.image.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    // Comes last, since the fonts must be closed while SDL_ttf is still running.
    TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
    if (!f) DebugWarning(std::string("font ") + (bold ? bold_ : regular_) + " does not open: " + TTF_GetError());
    // A failed open is stored as null too, so each size and weight is tried and warned about only
    // once.
    fonts_.emplace(key, f);
    return f;
}

const TextImage* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    Key key{text, pixelSize, bold, wrapWidth, static_cast<int>(align)};
    auto it = images_.find(key);
    if (it != images_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.image;
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = nullptr;
    // The plain renderer does not break lines, so text with a newline takes the wrapped path even
    // when wrapWidth is 0.
    if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
        rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else {
        rendered = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    if (!rendered) return nullptr;
    // SDL_ttf gives ARGB8888; GL wants the bytes R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    Entry e;
    e.image.width = rgba->w;
    e.image.height = rgba->h;
    e.lastUsed = frame_;
    glGenTextures(1, &e.image.texture);
    glBindTexture(GL_TEXTURE_2D, e.image.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length is in pixels, hence pitch / 4. It is context state, so it goes back to 0 after
    // the upload or later uploads would use this stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    ++made_;
    // Map nodes do not move, so the pointer survives later Get calls, but EndFrame may free the
    // image: ask again each frame.
    return &images_.emplace(std::move(key), e).first->second.image;
}

void TextCache::EndFrame() {
    ++frame_;
    for (auto it = images_.begin(); it != images_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.image.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
