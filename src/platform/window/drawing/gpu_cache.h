// GPU copies of engine meshes and textures, made on first use and refreshed
// when the engine object's Version() moves on. Entries whose engine object is
// gone are freed by Sweep(). A texture that moved on by exactly one version
// uploads only its last applied region (the polishing eraser touches a small
// rectangle per frame); a bigger jump uploads it whole. A mipmapped texture
// whose sides are powers of two gets its smaller levels from the CPU (see
// platform/graphics/mip_chain.h), not from the driver.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/graphics/texture.h"
#include "platform/window/drawing/draw_variants.h"

namespace platform {

struct GpuMesh {
    struct Range {
        int first = 0, count = 0;  // in indices
    };
    unsigned vao = 0, vbo = 0, ebo = 0;
    std::vector<Range> submeshes;
    bool hasNormals = false;
    std::uint64_t version = 0;
    std::weak_ptr<const Mesh> owner;
};

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    const GpuMesh& Get(const std::shared_ptr<Mesh>& mesh);
    void Sweep();
    std::size_t Size() const { return meshes_.size(); }

private:
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

struct TextureUploadCounts {
    long long full = 0, region = 0;
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    unsigned Get(const std::shared_ptr<Texture>& texture);  // GL name, current pixels
    unsigned White();                                       // 1x1 white, for "no texture"
    // A small texture of each shape the driver tells apart when it makes a
    // shader variant (each side a power of two or not: 2x2, 3x2, 2x3, 3x3;
    // with mipmaps or without),
    // sampled as every other texture is, for warming the shaders up.
    unsigned Shape(int k);
    // The shape (see draw_variants.h) of what Get(texture) binds.
    static int ShapeOf(const std::shared_ptr<Texture>& texture);
    void Sweep();
    const TextureUploadCounts& Uploads() const { return uploads_; }

private:
    struct Entry {
        unsigned id = 0;
        std::uint64_t version = 0;
        std::weak_ptr<const Texture> owner;
    };
    void UploadAll(const Texture& t, Entry& e, bool create);
    void UploadRegion(const Texture& t, PixelRect r);

    std::unordered_map<const Texture*, Entry> textures_;
    unsigned white_ = 0;
    unsigned shapes_[kTextureShapes] = {};
    TextureUploadCounts uploads_;
};

}  // namespace platform
