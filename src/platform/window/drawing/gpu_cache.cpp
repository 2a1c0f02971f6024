/*
 * Keeps GL copies of meshes and textures, keyed by the engine object's address. Get finds the
 * entry, checks its weak owner and its version against the object passed in, and uploads only when
 * one of them differs. Sweep drops entries whose owner has expired and the destructors free what
 * is left, so these calls need the GL context current too. Textures go up whole or by rectangle,
 * and mipmapped ones then have their smaller levels remade.
 */
#include "platform/window/drawing/gpu_cache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

#include "platform/graphics/mip_chain.h"

namespace platform {

namespace {

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// Blanking the entry also zeroes its names, so freeing it twice deletes nothing the second time.
void FreeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = GpuMesh{};
}

// Packs the mesh into one interleaved vertex buffer and one index buffer shared by its submeshes,
// then records the version, which stops Get from uploading again until the mesh changes.
void Upload(const Mesh& mesh, GpuMesh& g) {
    const auto& pos = mesh.Positions();
    const auto& nrm = mesh.Normals();
    const auto& uv = mesh.Uvs();
    // Normals count only when there is one for each position; otherwise all are written as zeros
    // and this flag says so.
    g.hasNormals = nrm.size() == pos.size() && !pos.empty();
    std::vector<Vertex> vertices(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        Vertex& v = vertices[i];
        v.position[0] = pos[i].x, v.position[1] = pos[i].y, v.position[2] = pos[i].z;
        Vector3 n = g.hasNormals ? nrm[i] : Vector3{};
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        Vector2 t = i < uv.size() ? uv[i] : Vector2{};
        v.uv[0] = t.x, v.uv[1] = t.y;
    }
    // Triangles pointing outside the vertex list would make GL read past the
    // buffer; they are dropped here rather than trusted.
    std::vector<unsigned> indices;
    g.submeshes.clear();
    const auto count = static_cast<long long>(pos.size());
    for (int s = 0; s < mesh.SubmeshCount(); ++s) {
        const std::vector<int>& tri = mesh.Submesh(s);
        GpuMesh::Range r;
        // Ranges lie end to end: six kept indices, then three, give {0, 6} and {6, 3}. A submesh
        // with no triangles kept still gets a range, so range numbers match submesh numbers.
        r.first = static_cast<int>(indices.size());
        // Leftover indices that do not fill a triangle are ignored: seven make two triangles.
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
            int a = tri[i], b = tri[i + 1], c = tri[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
            indices.push_back(static_cast<unsigned>(a));
            indices.push_back(static_cast<unsigned>(b));
            indices.push_back(static_cast<unsigned>(c));
        }
        r.count = static_cast<int>(indices.size()) - r.first;
        g.submeshes.push_back(r);
    }
    // A refresh keeps the GL names and only refills the buffers.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_DYNAMIC_DRAW);
    // The vertex array records this binding, so it must be bound first. It is unbound at the end
    // so that later index buffer bindings do not change it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    g.version = mesh.Version();
}

}  // namespace

MeshCache::~MeshCache() {
    for (auto& [key, m] : meshes_) FreeMesh(m);
}

// The mesh must not be null. The reference holds until Sweep erases the entry, since an
// unordered_map does not move its elements when it grows.
const GpuMesh& MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    // A freed mesh's address can come back for a new one: the weak owner tells.
    bool sameOwner = !g.owner.expired() && g.owner.lock().get() == mesh.get();
    // A new entry has no owner and so uploads at once. A new mesh at an old address uploads even
    // if the versions happen to match, into the buffers already there.
    if (!sameOwner || g.version != mesh->Version()) {
        if (!sameOwner) g.owner = mesh;
        Upload(*mesh, g);
    }
    return g;
}

void MeshCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            FreeMesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : textures_) glDeleteTextures(1, &e.id);
    if (white_) glDeleteTextures(1, &white_);
    for (unsigned& id : shapes_)
        if (id) glDeleteTextures(1, &id);
}

namespace {

// Every texture is sampled alike (bilinear, clamped; trilinear when it has
// mipmaps), so that the only thing telling them apart to the driver is their shape.
void SampleLikeTheRest(bool mipmapped = false) {
    // GL's default minifying filter reads mipmaps, and a texture lacking the levels its filter
    // needs is incomplete, so textures without them must be set to GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The levels below the first of the texture bound, made here where each
// side is a power of two (see mip_chain.h), else by the driver. `create`
// allocates them; otherwise they are rewritten in place.
void MakeSmallerLevels(const std::vector<Color32>& level0, int width, int height, bool create) {
    if (!HalvesEvenly(width, height)) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<Color32> level = level0;
    // An 8x2 texture gets levels of 4x1, 2x1 and 1x1; a side that reaches 1 stays there. HalfLevel
    // takes the size of the level it reads, so the sides are halved after it.
    for (int n = 1; width > 1 || height > 1; ++n) {
        level = HalfLevel(level, width, height);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        if (create)
            glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, n, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
}

// White of any shape, every level of it white.
unsigned PlainTexture(int width, int height, bool mipmapped = false) {
    // Sized for the largest level, these pixels serve the smaller ones as well.
    const std::vector<unsigned char> px(static_cast<std::size_t>(width * height * 4), 255);
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int n = 1; mipmapped && (width > 1 || height > 1); ++n) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    SampleLikeTheRest(mipmapped);
    return id;
}

}  // namespace

// With `create` it allocates storage and sets the sampling; without it, the pixels are rewritten
// within the storage already allocated.
void TextureCache::UploadAll(const Texture& t, Entry& e, bool create) {
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are stored bottom row first, which is GL's order too: no flip.
    if (create) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Raw().data());
        SampleLikeTheRest(t.Mipmapped());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.Width(), t.Height(), GL_RGBA, GL_UNSIGNED_BYTE, t.Raw().data());
    }
    if (t.Mipmapped()) MakeSmallerLevels(t.Raw(), t.Width(), t.Height(), create);
    ++uploads_.full;
}

// Expects the texture to be bound already, as Get does. The rectangle is clipped first: x -2, y 1,
// 5 wide and 4 high on a 10x4 texture becomes x 0 to 3, y 1 to 4, so 3x3 pixels. One wholly
// outside uploads and counts nothing.
void TextureCache::UploadRegion(const Texture& t, PixelRect r) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.width, t.Width()), y1 = std::min(r.y + r.height, t.Height());
    if (x1 <= x0 || y1 <= y0) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The source is the full picture, so GL must step a whole texture width from row to row; in
    // that example it starts at pixel 0 + 1 * 10.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.Width());
    const Color32* first = t.Raw().data() + static_cast<std::size_t>(x0) +
                           static_cast<std::size_t>(y0) * static_cast<std::size_t>(t.Width());
    glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, first);
    // This setting belongs to the context, not the texture, and would skew later uploads of
    // tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The smaller levels are remade from the whole picture, however small the rectangle.
    if (t.Mipmapped()) MakeSmallerLevels(t.Raw(), t.Width(), t.Height(), false);
    ++uploads_.region;
}

// An unchanged texture is returned without being bound, so callers cannot count on the binding.
unsigned TextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture) return White();
    Entry& e = textures_[texture.get()];
    bool sameOwner = !e.owner.expired() && e.owner.lock().get() == texture.get();
    if (!sameOwner || !e.id) {
        // A name left by a dead texture at this address is reused, but its storage is allocated
        // anew, as the new texture may differ in size.
        if (!e.id) glGenTextures(1, &e.id);
        e.owner = texture;
        UploadAll(*texture, e, true);
        e.version = texture->Version();
        return e.id;
    }
    if (e.version != texture->Version()) {
        glBindTexture(GL_TEXTURE_2D, e.id);
        // The last region describes one step only: from version 7 to 8 it covers the change, while
        // from 7 to 9 the step between would be lost.
        if (texture->Version() == e.version + 1) UploadRegion(*texture, texture->LastAppliedRegion());
        else UploadAll(*texture, e, false);
        e.version = texture->Version();
    }
    return e.id;
}

unsigned TextureCache::White() {
    // One texel reads the same under any filter: sampled as the rest are, it
    // needs no shader variant of its own.
    if (!white_) white_ = PlainTexture(1, 1);
    return white_;
}

int TextureCache::ShapeOf(const std::shared_ptr<Texture>& texture) {
    return texture ? TextureShape(texture->Width(), texture->Height(), texture->Mipmapped()) : 0;  // white is 1x1
}

// Undoes TextureShape: 6 gives a mipmapped 2x3 texture, which TextureShape numbers 2 | 4 = 6.
unsigned TextureCache::Shape(int k) {
    k = std::clamp(k, 0, kTextureShapes - 1);
    // 2x2, 3x2, 2x3, 3x3: each side a power of two or not, as TextureShape
    // numbers them; with or without mipmaps.
    if (!shapes_[k]) shapes_[k] = PlainTexture(2 + (k & 1), 2 + ((k >> 1) & 1), (k & kMipmappedShape) != 0);
    return shapes_[k];
}

// White and the shape textures have no owner and stay until the destructor.
void TextureCache::Sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
