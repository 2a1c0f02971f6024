// Gets the window's renderers ready while the first screens show, so that
// the first frame of the game meets nothing new: first every shader variant
// the driver would otherwise make at its first use (a software driver spends
// tens of milliseconds on each), by drawing each once into one pixel that
// the frame then clears; then the pictures and meshes later screens will
// draw (handed over through DrawAhead), uploaded. A slice of it runs before
// each frame is drawn, within a budget of time, never all in one frame.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/draw_ahead.h"
#include "platform/window/drawing/draw_variants.h"
#include "platform/window/drawing/gpu_cache.h"

namespace platform {

class SceneRenderer;
class UiRenderer;

class DrawWarmUp {
public:
    DrawWarmUp(SceneRenderer& scene, UiRenderer& ui, TextureCache& textures, VariantLog& log);
    ~DrawWarmUp();
    DrawWarmUp(const DrawWarmUp&) = delete;
    DrawWarmUp& operator=(const DrawWarmUp&) = delete;

    // Runs steps until `budget` has gone by (at least one while any is
    // left). Call it before the frame's own drawing: it uses the viewport.
    void Run(std::chrono::duration<double> budget);
    // Everything handed over so far, in one go.
    void RunWhole();
    bool Done() const { return next_ >= variants_.size() && textures_.empty() && meshes_.empty(); }

    // The variants warmed, in order: what the screens and the game draw.
    static std::vector<DrawVariant> Variants();

private:
    SceneRenderer& scene_;
    UiRenderer& ui_;
    TextureCache& textureCache_;
    VariantLog& log_;
    std::vector<DrawVariant> variants_ = Variants();
    std::size_t next_ = 0;
    std::vector<std::shared_ptr<Texture>> textures_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
};

}  // namespace platform
