// Draws the 3D content of the engine's scenes through the main camera:
// meshes (submesh i with material i; submeshes without a material are not
// drawn), sprites, object glows and particle billboards. It uses exactly
// Camera::ViewProjection, so what the player sees is what ray casts pick.
// Face culling stays off: meshes from the cutter may wind either way.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "gl_program.h"
#include "gpu_cache.h"
#include "platform/engine.h"

namespace platform {

class SceneRenderer {
public:
    explicit SceneRenderer(TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the current framebuffer (already cleared); screen in pixels.
    void Draw(Engine& engine, Vector2 screen);
    void Sweep() { meshes_.Sweep(); }

private:
    struct MeshItem;
    struct SpriteItem;
    struct LightInfo;
    struct FrameItems;
    struct Eye;
    FrameItems Gather(Engine& engine, const Eye& eye);
    void SetFrameUniforms(Engine& engine, const Eye& eye, const std::vector<LightInfo>& lights);
    void DrawMeshesAndSprites(FrameItems& frame, const Eye& eye);
    void DrawParticles(const FrameItems& frame, const Eye& eye);
    void DrawMesh(const MeshItem& item);
    void DrawSprites(std::vector<SpriteItem>& sprites, const Matrix4& viewProjection);
    void DrawBillboards(const std::vector<float>& vertices, int shape, bool additive);

    TextureCache& textures_;
    std::array<std::unique_ptr<GlProgram>, 5> meshPrograms_;  // one per shading model
    GlProgram* current_ = nullptr;
    GlProgram particleProgram_;
    GlProgram spriteProgram_;
    unsigned spriteVao_ = 0, spriteVbo_ = 0;
    MeshCache meshes_;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    std::vector<float> scratch_;
};

}  // namespace platform
