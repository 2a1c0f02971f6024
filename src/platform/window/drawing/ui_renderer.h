// Draws the UI canvases of the engine's scenes on top of the 3D frame, by
// sort order, each depth first: images (sprites or rounded rectangles),
// labels with their outlines, buttons that look pressed or disabled, slider
// bars, toggles and text fields. Layout comes from UiSystem::RectOf (screen
// pixels, y up, which is GL's window space too). Widgets are never hit-tested
// here; that is UiSystem's.
#pragma once

#include "platform/engine/engine.h"
#include "platform/window/drawing/draw_variants.h"
#include "platform/window/drawing/gl_program.h"
#include "platform/window/drawing/gpu_cache.h"
#include "platform/window/drawing/text_cache.h"

namespace platform {

struct Quad {
    ScreenRect rect;
    Color color = Color::White();
    Color colorBottom = Color::White();  // equal to color unless a gradient
    float radius = 0;
    float softness = 0;  // blur width in pixels (shadows)
    float clipWidth = 1e9f;
    unsigned texture = 0;  // 0: plain
    int textureShape = 0;  // see draw_variants.h
    float uv[4] = {0, 0, 1, 1};
};

class UiRenderer {
public:
    UiRenderer(TextureCache& textures, VariantLog& variants, const std::string& fontDirectory);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Begin(Vector2 screen);                        // state for 2-D drawing
    void DrawBackdrop();                               // the gradient behind everything
    // The same gradient at the far plane, depth-tested: drawn after the
    // opaque meshes it fills only the pixels they left, instead of being
    // shaded under every one of them. Leaves the 2-D state set.
    void DrawBackdropBehind(Vector2 screen);
    void DrawCanvases(Engine& engine, double seconds); // seconds: wall time, for the caret
    // Walks the canvases as DrawCanvases does but draws nothing: the text
    // and pictures a frame of them needs are made and uploaded, so a new
    // screen's first drawn frame finds them ready.
    void Prepare(Engine& engine, Vector2 screen);
    void EndFrame() { text_.EndFrame(); }
    long long TextImagesMade() const { return text_.Made(); }
    void DrawQuad(const Quad& q);

    // A draw made only so that the driver builds a variant of the screen
    // program before it is needed (see SceneRenderer::WarmUp).
    void WarmUp(const DrawVariant& v);

private:
    struct Context {
        float alpha = 1;
        float offsetY = 0;  // a pressed button pushes its contents down
        float scale = 1;
    };
    void Visit(const SceneObject& o, Context ctx, bool isCanvas);
    void DrawImage(const UiImage& img, ScreenRect r, const Context& ctx, const UiButton* button);
    void DrawLabel(const SceneObject& o, const UiLabel& label, ScreenRect r, const Context& ctx);
    void DrawSlider(const UiSlider& s, ScreenRect r, const Context& ctx);
    void DrawToggle(const UiToggle& t, ScreenRect r, const Context& ctx);
    void DrawInput(const SceneObject& o, const UiTextInput& in, ScreenRect r, const Context& ctx);
    void DrawText(const TextImage& image, float x, float y, Color c);
    void BehindState();

    TextureCache& textures_;
    VariantLog& variants_;
    TextCache text_;
    GlProgram program_;
    unsigned vao_ = 0, vbo_ = 0;
    Vector2 screen_{};
    double seconds_ = 0;
    bool behind_ = false;  // drawing at the far plane
    bool drawing_ = true;  // false while preparing
};

}  // namespace platform
