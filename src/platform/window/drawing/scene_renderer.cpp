/*
 * Draws one frame of the engine's scenes with OpenGL ES, in an order that lets the depth buffer
 * and blending work together. Draw takes the main camera as an Eye, Gather walks the scene trees
 * into flat lists, SetFrameUniforms loads the per-frame values into the mesh programs, and then
 * meshes, sprites and particles are drawn from those lists. The lists hold raw pointers into the
 * scenes, so the scenes must not change until Draw returns. The current_ member remembers which
 * mesh program is bound and has to be cleared whenever something else may have bound another one.
 * GL state passes from step to step in the same way, so the order of the calls matters.
 */
#include "platform/window/drawing/scene_renderer.h"

#include "platform/window/drawing/scene_draw_states.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "platform/window/drawing/shaders.h"
#include "platform/window/drawing/studio_environment.h"

namespace platform {

// One mesh object of the frame. Gather adds it only when the component has a mesh, so DrawMesh can
// dereference mesh->mesh without a check.
struct SceneRenderer::MeshItem {
    const MeshComponent* mesh;
    MeshRenderer* renderer;
    Matrix4 model;
    // The z of the object's origin in view space, larger when farther. It is one value for the
    // whole mesh, so large or interlocking meshes are sorted by their origins and not by their
    // surfaces.
    float depth;
    // Holds for the whole renderer: one material with alpha below 0.999 sends all its submeshes to
    // the blended pass.
    bool transparent;
};

// One sprite of the frame. Gather admits it only with a sprite and a texture set, which
// DrawSprites relies on when it reads the texture's size.
struct SceneRenderer::SpriteItem {
    const SpriteRenderer* renderer;
    Matrix4 model;
    float depth;
};

// A light as the shader takes it. The colour is already multiplied by the intensity, so its
// channels may exceed 1.
struct SceneRenderer::LightInfo {
    Vector3 position;
    Vector3 color;
    float range;
};

namespace {

// The number is both the SHADING value a program was compiled with and its index in meshPrograms_,
// so a new model needs the same number here, in the shader body and in the array's layout.
int ShadingCode(Shading s) {
    switch (s) {
        case Shading::Unlit: return 0;
        case Shading::Lit: return 1;
        case Shading::Gem: return 2;
        case Shading::Rock: return 3;
        case Shading::Metal: return 4;
    }
    // Reached only by a value outside the enumerators; falling back to lit keeps the index within
    // the array.
    return 1;
}

// A gem whose far side shows through it (see shaders.h): a polished one,
// on show. One still inside its rock is drawn in one pass, so what the rock
// hides costs next to nothing.
bool InTwoPasses(const std::shared_ptr<Material>& m) {
    // The property is a float used as a flag, so anything above one half counts as on. A null
    // material answers false.
    return m && m->shading == Shading::Gem && m->GetFloat("_FarSide") > 0.5f;
}

// The limit sits just under 1, so an alpha that rounding has left at 0.9995 still counts as opaque
// and keeps its depth writes.
bool IsTransparent(const MeshRenderer& r) {
    for (auto& m : r.sharedMaterials)
        if (m && m->color.a < 0.999f) return true;
    // An empty list, or one of null materials only, counts as opaque; DrawMesh then finds nothing
    // to draw for it.
    return false;
}

// A vertex array over one buffer of interleaved floats; attribute i takes
// sizes[i] of them.
void MakeVertexArray(unsigned& vao, unsigned& vbo, std::initializer_list<int> sizes) {
    // The vertex array remembers which buffer each attribute reads, but not the GL_ARRAY_BUFFER
    // binding itself, so code that refills the buffer later has to bind it again.
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    int floats = 0;
    for (int n : sizes) floats += n;
    // The stride is the size of one whole vertex in bytes: sizes {3, 2, 4} make 9 floats, so 36
    // bytes, with the attributes at offsets 0, 12 and 20.
    const auto stride = static_cast<GLsizei>(floats * static_cast<int>(sizeof(float)));
    GLuint attribute = 0;
    std::uintptr_t offset = 0;
    for (int n : sizes) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute++, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<std::uintptr_t>(n) * sizeof(float);
    }
    glBindVertexArray(0);
}

// Appends two triangles, 6 vertices of 9 floats, so 54 floats in all. The axes a1 and a2 are half
// extents: the corners run from -1 to 1, so an axis of length 0.5 gives a quad 1 unit wide.
void PushQuad(std::vector<float>& v, Vector3 c, Vector3 a1, Vector3 a2, Color col) {
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (auto& k : corners) {
        Vector3 p = c + a1 * k[0] + a2 * k[1];
        // Position, corner, colour: this order has to match the layout of particleVao_, and
        // DrawBillboards counts vertices by dividing by these 9 floats.
        v.insert(v.end(), {p.x, p.y, p.z, k[0], k[1], col.r, col.g, col.b, col.a});
    }
}

}  // namespace

// Compiles programs and creates GL objects straight away, so a GL context must be current when the
// renderer is constructed.
SceneRenderer::SceneRenderer(TextureCache& textures, VariantLog& variants)
    : textures_(textures),
      variants_(variants),
      particleProgram_(shaders::kWorldQuadVertex, shaders::kParticleFragment, "particles"),
      spriteProgram_(shaders::kWorldQuadVertex, shaders::kSpriteFragment, "sprites") {
    for (int i = 0; i < static_cast<int>(meshPrograms_.size()); ++i) {
        // Below kGemFarSideProgram the index is itself the shading number, with pass 0. From there
        // on the shading is gem (2) and the pass counts up from 1, so the first such slot is the
        // far side and the next the near side.
        const int shading = i < kGemFarSideProgram ? i : 2;
        const int pass = i < kGemFarSideProgram ? 0 : i - kGemFarSideProgram + 1;
        // GLSL wants the version directive before anything else, so it leads here and the shared
        // body carries none of its own; the defines follow it so that the body's #if lines can see
        // them.
        std::string fragment = "#version 300 es\n#define SHADING " + std::to_string(shading) + "\n#define GEM_PASS " +
                               std::to_string(pass) + "\n" + shaders::kMeshFragmentBody;
        meshPrograms_[static_cast<std::size_t>(i)] =
            std::make_unique<GlProgram>(shaders::kMeshVertex, fragment.c_str(), "mesh");
    }
    MakeVertexArray(particleVao_, particleVbo_, {3, 2, 4});  // position, corner, colour
    MakeVertexArray(spriteVao_, spriteVbo_, {3, 2});         // position, texture coordinate

    // The studio sits on its own unit for the renderer's whole life: every
    // mesh draw, warm-up draws included, sees it bound the same way.
    constexpr int kStudioSize = 64;
    glGenTextures(1, &studio_);
    // Texture binds go to the active unit, so unit 2 is selected first. The meshes' uStudio
    // sampler is set to the same number.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, studio_);
    // Unpack settings belong to the whole context and may hold another upload's values. A row
    // length of 0 means rows are as wide as the image, so the 64 texels of 4 bytes are read as 256
    // bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The six face targets are consecutive enum values, so adding the face number picks the
    // target. The temporary pixels live until the call ends, and GL has read them by then.
    for (int face = 0; face < 6; ++face)
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA8, kStudioSize, kStudioSize, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, StudioFace(face, kStudioSize).data());
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this
    // line the cube map would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Leaves unit 0 active, so that the next plain texture bind does not land on the studio's
    // unit.
    glActiveTexture(GL_TEXTURE0);

    warmUpMesh_ = std::make_shared<Mesh>("warm-up triangle");
    // With identity matrices these are clip coordinates: a right triangle with legs of 4 units,
    // whose long side passes through (1, 1), so it covers the whole viewport from -1 to 1.
    warmUpMesh_->SetPositions({{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}});
    // Normals and texture coordinates are filled in too, so that the triangle feeds the attributes
    // a fully equipped mesh does.
    warmUpMesh_->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    warmUpMesh_->SetUvs({{0, 0}, {2, 0}, {0, 2}});
    warmUpMesh_->SetSubmeshCount(1);
    warmUpMesh_->SetSubmesh(0, {0, 1, 2});
}

// Deletes the GL names this class made by hand, so the context must still be current here. GL
// skips names that are 0.
SceneRenderer::~SceneRenderer() {
    glDeleteTextures(1, &studio_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteVertexArrays(1, &particleVao_);
}

// What one frame draws, gathered in one walk over the scenes.
struct SceneRenderer::FrameItems {
    std::vector<MeshItem> meshes;
    std::vector<SpriteItem> sprites;
    // Holds at most four entries, the length of the light arrays in the mesh shader.
    std::vector<LightInfo> lights;
    std::vector<const ParticleEffect*> effects;
    // Finished quads in PushQuad's format, so DrawBillboards can upload them as they are.
    std::vector<float> glows;
};

// The camera's view of a frame: where it is and which way it faces.
struct SceneRenderer::Eye {
    Matrix4 viewProjection;
    // Used on the CPU only, to measure the depths for sorting; the shaders get the combined matrix
    // above.
    Matrix4 view;
    // The three directions are the camera's rotated axes; right and up span the billboards, and
    // forward flattens spark velocities onto the view plane.
    Vector3 position, right, up, forward;
};

// Gathers first, so that the GL work runs over finished lists, and sets the frame's uniforms
// before any mesh is drawn, because DrawMesh sets only what differs between objects and materials.
bool SceneRenderer::Draw(Engine& engine, Vector2 screen, const std::function<void()>& behind) {
    Camera* camera = engine.MainCamera();
    // A screen without area also returns false, before any GL call is made.
    if (!camera || screen.x <= 0 || screen.y <= 0) return false;
    const Quaternion eyeRotation = camera->Object().Rotation();
    const Eye eye{camera->ViewProjection(screen), camera->ViewMatrix(), camera->Object().Position(),
                  eyeRotation * Vector3::Right(), eyeRotation * Vector3::Up(), eyeRotation * Vector3::Forward()};

    FrameItems frame = Gather(engine, eye);

    DepthTested();
    SetFrameUniforms(engine, eye, frame.lights);
    DrawMeshesAndSprites(frame, eye, behind);
    DrawParticles(frame, eye);
    // The see-through drawing before this leaves depth writes off, and glClear obeys that mask:
    // without this line the next clear of the depth buffer would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    return true;
}

// Depth-first over active objects; an inactive object hides its subtree.
SceneRenderer::FrameItems SceneRenderer::Gather(Engine& engine, const Eye& eye) {
    FrameItems f;
    // A lambda cannot name itself, so it is handed in as its own first argument to recurse over
    // the children.
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        if (!o.ActiveSelf()) return;
        auto* mc = o.GetComponent<MeshComponent>();
        auto* mr = o.GetComponent<MeshRenderer>();
        if (mc && mr && mc->mesh && mr->Enabled() && mc->Enabled()) {
            Matrix4 model = o.LocalToWorld();
            float depth = eye.view.MultiplyPoint3x4(o.Position()).z;
            f.meshes.push_back({mc, mr, model, depth, IsTransparent(*mr)});
            // The glow takes its colour from the first material, so an object without one casts
            // none.
            if (mr->castsGlow && !mr->sharedMaterials.empty() && mr->sharedMaterials[0]) {
                // Scales the mesh's box to world size and takes nine tenths of its longest side as
                // the half width of the glow: a box of 2 by 1 by 1 at scale 1 gives a radius of
                // 1.8, a quad 3.6 wide, well past the object's outline.
                Vector3 size = Vector3::Scale(mc->mesh->GetBounds().Size(), o.LossyScale());
                float radius = std::max({size.x, size.y, size.z}) * 0.9f;
                Color c = mr->sharedMaterials[0]->color;
                // The glow's strength is fixed here, whatever the material's own alpha is.
                c.a = 0.55f;
                // Centred on the mesh's box and not on the object's origin, which may lie off to
                // one side of the mesh.
                PushQuad(f.glows, o.TransformPoint(mc->mesh->GetBounds().Center()), eye.right * radius, eye.up * radius, c);
            }
        }
        for (auto* sr : o.GetComponents<SpriteRenderer>())
            if (sr->Enabled() && sr->sprite && sr->sprite->texture)
                f.sprites.push_back({sr, o.LocalToWorld(), eye.view.MultiplyPoint3x4(o.Position()).z});
        // Lights are taken in walk order, and once four are held further ones are passed over.
        for (auto* l : o.GetComponents<Light>())
            if (l->Enabled() && f.lights.size() < 4)
                f.lights.push_back({o.Position(), Vector3{l->color.r, l->color.g, l->color.b} * l->intensity, l->range});
        // Effects without a live particle are left out, which spares them an empty pass in
        // DrawParticles.
        for (auto* p : o.GetComponents<ParticleEffect>())
            if (p->Enabled() && !p->Particles().empty()) f.effects.push_back(p);
        for (auto& child : o.Children()) self(self, *child);
    };
    // Walk order decides ties later on, because the sorts by depth are stable.
    for (Scene* s : engine.Scenes())
        for (auto& root : s->Roots()) visit(visit, *root);
    return f;
}

void SceneRenderer::SetFrameUniforms(Engine& engine, const Eye& eye, const std::vector<LightInfo>& gathered) {
    // A light without range (the sun) adds exactly nothing in the shader:
    // it is left out rather than weighed at every pixel.
    std::vector<LightInfo> lights;
    for (const LightInfo& l : gathered)
        if (l.range > 0) lights.push_back(l);
    // Uniform values belong to the program object, so each mesh program needs its own copy of the
    // frame's values, and each must be in use while they are set.
    for (auto& program : meshPrograms_) {
        GlProgram& p = *program;
        p.Use();
        glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, eye.viewProjection.m.data());
        glUniform3f(p.Uniform("uCameraPosition"), eye.position.x, eye.position.y, eye.position.z);
        glUniform1f(p.Uniform("uTime"), engine.GetTime().Now());
        // Samplers hold unit numbers, not textures: 0 for the main texture, 1 for the splash and 2
        // for the studio. DrawMesh binds the first two for each submesh.
        glUniform1i(p.Uniform("uMainTex"), 0);
        glUniform1i(p.Uniform("uSplashTex"), 1);
        glUniform1i(p.Uniform("uStudio"), 2);
        glUniform1i(p.Uniform("uLightCount"), static_cast<int>(lights.size()));
        // The element names are spelled out as literals, so no string has to be built for each
        // light and program in a frame.
        static const char* const positions[] = {"uLightPosition[0]", "uLightPosition[1]", "uLightPosition[2]",
                                                "uLightPosition[3]"};
        static const char* const colors[] = {"uLightColor[0]", "uLightColor[1]", "uLightColor[2]", "uLightColor[3]"};
        static const char* const ranges[] = {"uLightRange[0]", "uLightRange[1]", "uLightRange[2]", "uLightRange[3]"};
        for (std::size_t i = 0; i < lights.size() && i < 4; ++i) {
            glUniform3f(p.Uniform(positions[i]), lights[i].position.x, lights[i].position.y, lights[i].position.z);
            glUniform3f(p.Uniform(colors[i]), lights[i].color.x, lights[i].color.y, lights[i].color.z);
            glUniform1f(p.Uniform(ranges[i]), lights[i].range);
        }
    }
    // The loop leaves its last program in use without telling current_; clearing it makes the next
    // DrawMesh bind its own.
    current_ = nullptr;
}

// Opaque meshes near to far, so the depth test spares the shading of
// whatever they hide (the backdrop behind everything is drawn last); then
// sprites, then see-through meshes far to near, without depth writes.
void SceneRenderer::DrawMeshesAndSprites(FrameItems& frame, const Eye& eye, const std::function<void()>& behind) {
    // These point into frame.meshes, which must not grow or be reordered while they are in use.
    std::vector<const MeshItem*> opaque, transparent;
    for (const MeshItem& item : frame.meshes) (item.transparent ? transparent : opaque).push_back(&item);
    // A stable sort keeps meshes of equal depth in walk order, so they do not swap places from
    // frame to frame. Depths 5, 2, 3 are drawn as 2, 3, 5 here and as 5, 3, 2 in the see-through
    // list.
    std::stable_sort(opaque.begin(), opaque.end(), [](const MeshItem* a, const MeshItem* b) { return a->depth < b->depth; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const MeshItem* a, const MeshItem* b) { return a->depth > b->depth; });
    OpaqueState();
    // Gems drawn in two passes show their far side first, among the opaque
    // meshes, and their near side over it once everything opaque is down.
    for (const MeshItem* item : opaque) DrawMesh(*item, 1);
    // The callback may be empty, and calling an empty std::function throws.
    if (behind) {
        behind();
        // The callback may have changed the depth settings, which the blended draws below still
        // depend on.
        DepthTested();
    }
    SeeThroughState();
    // The callback may also have put a program of its own in use, so the remembered one no longer
    // counts.
    current_ = nullptr;
    // Goes over the same list again, but DrawMesh returns at once for a mesh that has no two-pass
    // gem.
    for (const MeshItem* item : opaque) DrawMesh(*item, 2);
    DrawSprites(frame.sprites, eye.viewProjection);
    // DrawSprites may have bound the sprite program in between.
    current_ = nullptr;
    // See-through gems come here with pass 0 and are drawn whole by the one-pass gem program.
    for (const MeshItem* item : transparent) DrawMesh(*item);
}

// Billboards: depth-tested against the meshes, never writing depth.
void SceneRenderer::DrawParticles(const FrameItems& frame, const Eye& eye) {
    // Bound once for all the batches: DrawBillboards sets only the shape and relies on this
    // program and its matrix being in place.
    particleProgram_.Use();
    glUniformMatrix4fv(particleProgram_.Uniform("uViewProjection"), 1, GL_FALSE, eye.viewProjection.m.data());
    if (!frame.glows.empty()) DrawBillboards(frame.glows, 0, true);
    const Vector3 right = eye.right, up = eye.up, forward = eye.forward;
    for (const ParticleEffect* e : frame.effects) {
        // Clearing keeps the vector's capacity, so a steady number of particles needs no new
        // memory each frame.
        scratch_.clear();
        // Kinds that stand for light are added to the picture, where the order of the quads does
        // not matter; the others are blended over it in the order the effect stores them.
        bool additive = e->kind == ParticleKind::Sparks || e->kind == ParticleKind::Glow ||
                        e->kind == ParticleKind::Sparkle || e->kind == ParticleKind::Fireworks;
        // These are the uShape numbers of kParticleFragment: 0 a soft disc, 1 a full square, 2 a
        // star.
        int shape = e->kind == ParticleKind::Confetti ? 1 : (e->kind == ParticleKind::Sparkle ? 2 : 0);
        for (const ParticleEffect::Particle& p : e->Particles()) {
            // The share of life used up, from 0 to 1. A particle with no life counts as finished,
            // which also avoids a division by zero.
            float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
            Color c = p.color;
            // Confetti stays solid until three quarters of its life and then fades evenly: at t
            // 0.9 it keeps 0.4 of its alpha. The rest fade along a curve, slowly at first: at t
            // 0.5 they keep 0.75.
            c.a *= e->kind == ParticleKind::Confetti ? std::min(1.f, (1.f - t) * 4.f) : 1.f - t * t;
            // Sparks shrink to half their size by the end of their life; the other kinds keep
            // theirs.
            float size = p.size * (e->kind == ParticleKind::Sparks ? 1.f - 0.5f * t : 1.f);
            Vector3 a1 = right * size, a2 = up * size;
            if (e->kind == ParticleKind::Sparks) {
                // Streaks along the motion as seen by the camera.
                Vector3 v = p.velocity - forward * Vector3::Dot(p.velocity, forward);
                // A spark flying straight at or away from the camera has no direction on the
                // screen to normalise, so it keeps the plain square axes.
                if (v.Length() > 1e-3f) {
                    Vector3 along = v.Normalized();
                    // A spark of size 0.1 becomes a streak with half extents of 0.26 along its
                    // path and 0.055 across it.
                    a1 = along * (size * 2.6f);
                    // Forward and along are unit vectors at right angles, so their cross product
                    // is a unit vector too and lies in the view plane.
                    a2 = Vector3::Cross(forward, along) * (size * 0.55f);
                }
            } else if (e->kind == ParticleKind::Confetti) {
                // Tumbling paper: the square turns with the particle's age
                // and flips over about one of its sides, seen edge on now and
                // then; lit as it tumbles, darker turned away and flashing
                // as it faces the light.
                float spin = p.age * 6.f + p.velocity.x * 3.f;
                // Runs between -1 and 1; the velocity terms give pieces of the same age different
                // phases, so they do not tumble in step.
                float flip = std::sin(spin * 0.7f + p.velocity.z * 2.f);
                a1 = (right * std::cos(spin) + up * std::sin(spin)) * size;
                // The height follows the flip but never falls below 0.15 of the size, so a piece
                // seen edge on is still a visible sliver.
                a2 = (up * std::cos(spin) - right * std::sin(spin)) * (size * (0.15f + 0.85f * std::fabs(flip)));
                float lit = 0.55f + 0.45f * std::fabs(flip);
                // The twelfth power keeps the flash to a brief moment of the positive half: a flip
                // of 1 adds 0.6, while 0.9 adds only about 0.17.
                float glint = std::pow(std::max(flip, 0.f), 12.f) * 0.6f;
                // The channels are capped at 1 after the flash is added; the alpha keeps the fade
                // worked out above.
                c = {std::min(c.r * lit + glint, 1.f), std::min(c.g * lit + glint, 1.f), std::min(c.b * lit + glint, 1.f), c.a};
            }
            PushQuad(scratch_, p.position, a1, a2, c);
        }
        DrawBillboards(scratch_, shape, additive);
    }
}

// Draws with the blend and depth state the caller has set, and trusts current_ to name the program
// really in use.
void SceneRenderer::DrawMesh(const MeshItem& item, int gemPass) {
    const auto& materials = item.renderer->sharedMaterials;
    // Settles the near-side pass for the whole renderer before the mesh is looked up or bound.
    // See-through items are left to their own later pass, which draws their gems in one go.
    if (gemPass == 2 && (item.transparent || std::none_of(materials.begin(), materials.end(), InTwoPasses))) return;
    const GpuMesh& g = meshes_.Get(item.mesh->mesh);
    glBindVertexArray(g.vao);
    const auto normal = NormalMatrix(item.model);
    // The centre of the mesh's box in world space. The gem shader tells near facets from far ones
    // by whether they face away from this point, which holds for convex stones.
    const Vector3 inside = item.model.MultiplyPoint3x4(item.mesh->mesh->GetBounds().Center());
    // Submeshes and materials pair up by index, and the shorter of the two lists ends the loop.
    for (std::size_t i = 0; i < g.submeshes.size() && i < materials.size(); ++i) {
        const Material* m = materials[i].get();
        const GpuMesh::Range& r = g.submeshes[i];
        if (!m || r.count == 0) continue;
        const bool gem = m->shading == Shading::Gem;
        const bool twoPasses = !item.transparent && InTwoPasses(materials[i]);
        // In the near-side pass a mixed mesh draws only its two-pass gems; its other submeshes
        // were finished in pass 1.
        if (gemPass == 2 && !twoPasses) continue;
        int program = ShadingCode(m->shading);
        // Pass 1 picks the far-side program and pass 2 the one after it. Other materials keep the
        // program of their shading model even during pass 1.
        if (twoPasses && gemPass > 0) program = kGemFarSideProgram + gemPass - 1;
        GlProgram& p = *meshPrograms_[static_cast<std::size_t>(program)];
        // Neighbouring draws often share a program, so it is bound only on a change. A stale
        // current_ would send the uniforms below to the wrong program.
        if (&p != current_) {
            p.Use();
            current_ = &p;
        }
        if (gem) glUniform3f(p.Uniform("uInside"), inside.x, inside.y, inside.z);
        glUniformMatrix4fv(p.Uniform("uModel"), 1, GL_FALSE, item.model.m.data());
        glUniformMatrix3fv(p.Uniform("uNormalMatrix"), 1, GL_FALSE, normal.data());
        // Without normals the shader lights the surface by the facet normal it derives from screen
        // derivatives.
        glUniform1i(p.Uniform("uHasNormals"), g.hasNormals ? 1 : 0);
        glUniform4f(p.Uniform("uColor"), m->color.r, m->color.g, m->color.b, m->color.a);
        glUniform1f(p.Uniform("uMetallic"), m->GetFloat("_Metallic"));
        glUniform1f(p.Uniform("uGlossiness"), m->GetFloat("_Glossiness"));
        glUniform1f(p.Uniform("uSatin"), m->GetFloat("_Satin"));
        const auto main = m->GetTexture("_MainTex");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_.Get(main));
        auto splash = m->GetTexture("_SplashTex");
        // Unlit meshes read no second texture: its shape does not matter.
        variants_.Drawn({program, item.transparent || program == kGemNearSideProgram ? DrawState::SeeThrough : DrawState::Opaque,
                         TextureCache::ShapeOf(main), program == 0 ? 0 : TextureCache::ShapeOf(splash)});
        // Unit 1 always gets a texture, white when there is no splash, so a texture left by an
        // earlier draw never stays on it.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, splash ? textures_.Get(splash) : textures_.White());
        glUniform1i(p.Uniform("uHasSplash"), splash ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        // GL wants the start as a byte offset into the index buffer, while r.first counts indices:
        // a first of 6 becomes 24 bytes.
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.first) * sizeof(unsigned)));
    }
    // The vertex array holds the index buffer binding, so leaving it bound would let a later index
    // upload change this mesh.
    glBindVertexArray(0);
}

// Draws with the see-through state set by the caller and leaves the sprite program in use.
void SceneRenderer::DrawSprites(std::vector<SpriteItem>& sprites, const Matrix4& viewProjection) {
    if (sprites.empty()) return;
    // Sorts the frame's own list in place, farthest first, so that nearer sprites blend over those
    // behind them.
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteItem& a, const SpriteItem& b) { return a.depth > b.depth; });
    spriteProgram_.Use();
    glUniformMatrix4fv(spriteProgram_.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m.data());
    glUniform1i(spriteProgram_.Uniform("uMainTex"), 0);
    glUniform1i(spriteProgram_.Uniform("uSplashTex"), 1);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    for (const SpriteItem& item : sprites) {
        const SpriteRenderer& r = *item.renderer;
        const Sprite& sprite = *r.sprite;
        const float tw = static_cast<float>(sprite.texture->Width()), th = static_cast<float>(sprite.texture->Height());
        // Turns the sprite's pixel rectangle into texture coordinates: an x of 64 and a width of
        // 32 in a texture 256 wide give 0.25 to 0.375.
        const float u0 = static_cast<float>(sprite.rect.x) / tw, u1 = static_cast<float>(sprite.rect.x + sprite.rect.width) / tw;
        const float v0 = static_cast<float>(sprite.rect.y) / th, v1 = static_cast<float>(sprite.rect.y + sprite.rect.height) / th;
        const Vector2 lo = r.LocalMin(), size = r.LocalSize();
        const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        float vertices[6 * 5];
        for (int i = 0; i < 6; ++i) {
            // The corners are placed in the object's own plane at z 0 and moved by its matrix, so
            // sprites turn with the object and do not face the camera by themselves.
            Vector3 p = item.model.MultiplyPoint3x4({lo.x + size.x * corners[i][0], lo.y + size.y * corners[i][1], 0});
            float* v = vertices + i * 5;
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            v[3] = u0 + (u1 - u0) * corners[i][0], v[4] = v0 + (v1 - v0) * corners[i][1];
        }
        // Uploaded once for each sprite; all its layers draw from the same six vertices.
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
        // One textured draw over the sprite's quad. Layers are blended in the order they are
        // called, so a later material lies on top.
        auto layer = [&](Color color, const std::shared_ptr<Texture>& main, const std::shared_ptr<Texture>& splash) {
            variants_.Drawn({kSpriteProgram, DrawState::SeeThrough, TextureCache::ShapeOf(main), TextureCache::ShapeOf(splash)});
            glUniform4f(spriteProgram_.Uniform("uColor"), color.r, color.g, color.b, color.a);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures_.Get(main));
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, splash ? textures_.Get(splash) : textures_.White());
            glUniform1i(spriteProgram_.Uniform("uHasSplash"), splash ? 1 : 0);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        };
        // A sprite without materials is a single layer in the renderer's own colour. A list
        // holding only null materials is not empty and draws nothing.
        if (r.materials.empty()) layer(r.color, sprite.texture, nullptr);
        for (const auto& m : r.materials) {
            if (!m) continue;
            auto main = m->GetTexture("_MainTex");
            // The renderer's colour tints the material's, channel by channel: alphas of 0.5 and
            // 0.8 give 0.4.
            Color c{m->color.r * r.color.r, m->color.g * r.color.g, m->color.b * r.color.b, m->color.a * r.color.a};
            // A material without a main texture borrows the sprite's, at the same texture
            // coordinates.
            layer(c, main ? main : sprite.texture, m->GetTexture("_SplashTex"));
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

// Uploads and draws one batch in PushQuad's format. The particle program must already be in use
// with its matrix set, as DrawParticles sees to.
void SceneRenderer::DrawBillboards(const std::vector<float>& vertices, int shape, bool additive) {
    if (vertices.empty()) return;
    SeeThroughState(additive);
    // Both texture shapes are 0 because the particle shader samples no texture.
    variants_.Drawn({kParticleProgram, additive ? DrawState::Added : DrawState::SeeThrough, 0, 0});
    glUniform1i(particleProgram_.Uniform("uShape"), shape);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    // Nine floats make a vertex, so one quad of 54 floats is drawn as 6 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 9));
    glBindVertexArray(0);
    // Puts ordinary blending back, so that an additive batch does not leak into whatever is drawn
    // next.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace platform
