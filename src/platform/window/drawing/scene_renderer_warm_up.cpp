// The scene renderer's warm-up: one tiny draw of a program in a state and
// with textures of a variant, so the driver builds what it needs for them
// before the game first draws that way.
#include <GLES3/gl3.h>

#include <algorithm>

#include "platform/window/drawing/scene_draw_states.h"
#include "platform/window/drawing/scene_renderer.h"

namespace platform {

namespace {

// Binds the splash first and the main texture last, so that unit 0 is left active, as the drawing
// code does after its own binds.
void BindShapes(TextureCache& textures, int main, int splash) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.Shape(splash));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.Shape(main));
}

}  // namespace

// Repeats the state, program and kinds of texture a frame would use for this variant, draws a
// single triangle with them, and then puts back the state that Draw leaves behind.
void SceneRenderer::WarmUp(const DrawVariant& v) {
    DepthTested();
    if (v.state == DrawState::Opaque) OpaqueState();
    else SeeThroughState(v.state == DrawState::Added);
    // With identity matrices the vertex positions are already clip coordinates, so no camera is
    // needed.
    const Matrix4 identity = Matrix4::Identity();
    if (v.program < kSpriteProgram) {
        // The clamp keeps a negative program number inside the array; the upper side is already
        // bounded by the test above.
        GlProgram& p = *meshPrograms_[static_cast<std::size_t>(std::clamp(v.program, 0, kSpriteProgram - 1))];
        p.Use();
        const auto normal = NormalMatrix(identity);
        glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, identity.m.data());
        glUniformMatrix4fv(p.Uniform("uModel"), 1, GL_FALSE, identity.m.data());
        glUniformMatrix3fv(p.Uniform("uNormalMatrix"), 1, GL_FALSE, normal.data());
        glUniform1i(p.Uniform("uMainTex"), 0);
        glUniform1i(p.Uniform("uSplashTex"), 1);
        // The cube map itself has been on unit 2 since the constructor, so only the sampler is
        // pointed at it.
        glUniform1i(p.Uniform("uStudio"), 2);
        BindShapes(textures_, v.main, v.splash);
        // The same mesh cache as in a real draw, so the triangle comes with the vertex array setup
        // of ordinary meshes.
        glBindVertexArray(meshes_.Get(warmUpMesh_).vao);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    } else if (v.program == kSpriteProgram) {
        spriteProgram_.Use();
        glUniformMatrix4fv(spriteProgram_.Uniform("uViewProjection"), 1, GL_FALSE, identity.m.data());
        glUniform1i(spriteProgram_.Uniform("uMainTex"), 0);
        glUniform1i(spriteProgram_.Uniform("uSplashTex"), 1);
        BindShapes(textures_, v.main, v.splash);
        // Three vertices of position and texture coordinate, matching spriteVao_. The coordinates
        // run to 2 because the triangle reaches twice the viewport's width, which leaves 0 to 1
        // across the visible part.
        const float vertices[3 * 5] = {-1, -1, 0, 0, 0, 3, -1, 0, 2, 0, -1, 3, 0, 0, 2};
        glBindVertexArray(spriteVao_);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    } else if (v.program == kParticleProgram) {
        particleProgram_.Use();
        glUniformMatrix4fv(particleProgram_.Uniform("uViewProjection"), 1, GL_FALSE, identity.m.data());
        // Nine floats a vertex as in PushQuad: position, corner and an opaque white.
        const float vertices[3 * 9] = {-1, -1, 0, -1, -1, 1, 1, 1, 1, 3, -1, 0, 3, -1, 1, 1, 1, 1, -1, 3, 0, -1, 3, 1, 1, 1, 1};
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    variants_.Warmed(v);
    glBindVertexArray(0);
    // Undoes what the variant's state may have set, in particular additive blending and
    // switched-off depth writes, which would also block a later depth clear.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    // Another program is in use now, so the next DrawMesh has to bind its own.
    current_ = nullptr;
}

}  // namespace platform
