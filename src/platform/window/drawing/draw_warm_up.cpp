#include "platform/window/drawing/draw_warm_up.h"

#include <GLES3/gl3.h>

#include "platform/window/drawing/scene_renderer.h"
#include "platform/window/drawing/ui_renderer.h"

namespace platform {

DrawWarmUp::DrawWarmUp(SceneRenderer& scene, UiRenderer& ui, TextureCache& textures, VariantLog& log)
    : scene_(scene), ui_(ui), textureCache_(textures), log_(log) {
    DrawAhead::Shared().SetTaker(true);
}

DrawWarmUp::~DrawWarmUp() { DrawAhead::Shared().SetTaker(false); }

std::vector<DrawVariant> DrawWarmUp::Variants() {
    std::vector<DrawVariant> v;
    // The screens' first, since a screen shows meanwhile: quads plain or on
    // a picture or text of any shape, and the backdrop behind the meshes.
    // (Shapes below kMipmappedShape: only meshes draw mipmapped pictures.)
    for (int shape = 0; shape < kMipmappedShape; ++shape) v.push_back({kScreenProgram, DrawState::Screen, shape, 0});
    v.push_back({kScreenProgram, DrawState::Behind, 0, 0});
    // Meshes, opaque or see-through, bare or on textures whose sides are
    // powers of two (the gradients, the gems' dirt masks).
    for (int program = 0; program < kSpriteProgram; ++program)
        for (DrawState state : {DrawState::Opaque, DrawState::SeeThrough}) v.push_back({program, state, 0, 0});
    // The one mesh on a mipmapped picture: the workbench, its wood unlit.
    v.push_back({0, DrawState::Opaque, kMipmappedShape, 0});
    // Sprites carry painted pictures of any shape, and wiped ones a mask.
    for (int main = 0; main < kMipmappedShape; ++main)
        for (int splash = 0; splash < kMipmappedShape; ++splash)
            v.push_back({kSpriteProgram, DrawState::SeeThrough, main, splash});
    v.push_back({kParticleProgram, DrawState::SeeThrough, 0, 0});
    v.push_back({kParticleProgram, DrawState::Added, 0, 0});
    return v;
}

void DrawWarmUp::Run(std::chrono::duration<double> budget) {
    if (!DrawAhead::Shared().AskedToPrepare()) return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto timeLeft = [&] { return Clock::now() - start < budget; };
    DrawAhead::Handed handed = DrawAhead::Shared().Take();
    textures_.insert(textures_.end(), handed.textures.begin(), handed.textures.end());
    meshes_.insert(meshes_.end(), handed.meshes.begin(), handed.meshes.end());
    log_.Watch();
    // What the first frame drew is made already.
    while (next_ < variants_.size() && log_.WasDrawn(variants_[next_])) ++next_;
    if (next_ < variants_.size()) {
        glViewport(0, 0, 1, 1);
        bool first = true;
        do {
            // A program's first draw costs the most (the driver builds it
            // whole), so it starts a slice of its own rather than overrun one.
            const DrawVariant& v = variants_[next_];
            if (!first && v.program != variants_[next_ - 1].program) break;
            first = false;
            ++next_;
            if (v.program == kScreenProgram) ui_.WarmUp(v);
            else scene_.WarmUp(v);
            // A driver may make the variant only when the draw is carried
            // out, at the frame's swap: finish it here, so the budget counts it.
            glFinish();
        } while (next_ < variants_.size() && timeLeft());
    }
    while (!textures_.empty() && timeLeft()) {
        textureCache_.Get(textures_.back());
        textures_.pop_back();
    }
    while (!meshes_.empty() && timeLeft()) {
        scene_.Upload(meshes_.back());
        meshes_.pop_back();
    }
    DrawAhead::Shared().SetPreparing(!Done());
}

void DrawWarmUp::RunWhole() {
    if (!DrawAhead::Shared().AskedToPrepare()) return;
    do Run(std::chrono::hours(1));
    while (!Done());
}

}  // namespace platform
