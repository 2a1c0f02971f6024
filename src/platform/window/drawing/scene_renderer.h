// Draws the 3D content of the engine's scenes through the main camera:
// meshes (submesh i with material i; submeshes without a material are not
// drawn), sprites, object glows and particle billboards. It uses exactly
// Camera::ViewProjection, so what the player sees is what ray casts pick.
// Face culling stays off: meshes from the cutter may wind either way (an
// opaque gem's far and near sides, drawn one after the other, are told
// apart in the shader instead).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/window/drawing/draw_variants.h"
#include "platform/window/drawing/gl_program.h"
#include "platform/window/drawing/gpu_cache.h"

namespace platform {

class SceneRenderer {
public:
    SceneRenderer(TextureCache& textures, VariantLog& variants);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the current framebuffer (already cleared); screen in pixels.
    // `behind` runs once the opaque meshes are down and before anything that
    // blends: what it draws at the far plane fills only the pixels they left.
    // False when there is no camera to draw through (nothing was drawn).
    bool Draw(Engine& engine, Vector2 screen, const std::function<void()>& behind);
    void Sweep() { meshes_.Sweep(); }

    // A mesh a later screen will draw, uploaded ahead.
    void Upload(const std::shared_ptr<Mesh>& mesh) { meshes_.Get(mesh); }

    // A draw made only so that the driver builds the variant of one of the
    // mesh, sprite or particle programs before the game needs it, into the
    // viewport that is set (the caller clears it away).
    void WarmUp(const DrawVariant& v);

private:
    struct MeshItem;
    struct SpriteItem;
    struct LightInfo;
    struct FrameItems;
    struct Eye;
    FrameItems Gather(Engine& engine, const Eye& eye);
    void SetFrameUniforms(Engine& engine, const Eye& eye, const std::vector<LightInfo>& lights);
    void DrawMeshesAndSprites(FrameItems& frame, const Eye& eye, const std::function<void()>& behind);
    void DrawParticles(const FrameItems& frame, const Eye& eye);
    // gemPass: 0 gems in one pass, 1 their far side only, 2 their near side only (nothing else).
    void DrawMesh(const MeshItem& item, int gemPass = 0);
    void DrawSprites(std::vector<SpriteItem>& sprites, const Matrix4& viewProjection);
    void DrawBillboards(const std::vector<float>& vertices, int shape, bool additive);

    TextureCache& textures_;
    VariantLog& variants_;
    // One per shading model, then a gem's far side and its near side.
    std::array<std::unique_ptr<GlProgram>, kSpriteProgram> meshPrograms_;
    GlProgram* current_ = nullptr;
    GlProgram particleProgram_;
    GlProgram spriteProgram_;
    unsigned spriteVao_ = 0, spriteVbo_ = 0;
    MeshCache meshes_;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    std::vector<float> scratch_;
    std::shared_ptr<Mesh> warmUpMesh_;
    unsigned studio_ = 0;  // the studio cube map, on texture unit 2  // one triangle in the meshes' vertex layout
};

}  // namespace platform
