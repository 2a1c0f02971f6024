// Text labels as GL textures, rendered white by SDL_ttf with DejaVu Sans (the
// caller tints them) and kept while they are drawn; a texture not drawn for
// two seconds of frames is freed, so counters that change every frame do not
// pile up. Needs a current GL context; it does not lay text out in rects.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/engine/ui/ui.h"

namespace platform {

struct TextImage {
    unsigned texture = 0;
    int width = 0, height = 0;  // pixels
};

class TextCache {
public:
    // Throws WindowError naming the font package when the fonts are missing.
    explicit TextCache(const std::string& fontDirectory);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null for empty text or a font failure. wrapWidth 0: one line per '\n'.
    const TextImage* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth = 0,
                         TextAlign align = TextAlign::Center);
    void EndFrame();
    std::size_t Size() const { return images_.size(); }
    long long Made() const { return made_; }  // images rendered since the cache began

    // Where the regular and bold faces are (the directory must hold both).
    static std::string RegularFont(const std::string& dir) { return dir + "/DejaVuSans.ttf"; }
    static std::string BoldFont(const std::string& dir) { return dir + "/DejaVuSans-Bold.ttf"; }

private:
    TTF_Font* Font(int pixelSize, bool bold);
    using Key = std::tuple<std::string, int, bool, int, int>;
    struct Entry {
        TextImage image;
        long long lastUsed = 0;
    };
    std::string regular_, bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<Key, Entry> images_;
    long long frame_ = 0;
    long long made_ = 0;
};

}  // namespace platform
