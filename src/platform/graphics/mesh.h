// Triangle meshes: positions, normals, first texture coordinates and
// per-submesh index lists. The bounding box follows the positions: it is
// recomputed whenever they are set. `Version()` changes with every edit so
// renderers and colliders know when to rebuild.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/vertex_list.h"
#include "platform/math/vector.h"

namespace platform {

struct Bounds {
    Vector3 min{}, max{};
    Vector3 Size() const { return max - min; }
    Vector3 Center() const { return (min + max) * 0.5f; }
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh") : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    const VertexList<Vector3>& Positions() const { return positions_; }
    const VertexList<Vector3>& Normals() const { return normals_; }
    const VertexList<Vector2>& Uvs() const { return uvs_; }
    void SetPositions(VertexList<Vector3> p);
    // For a caller that already folded the bounding box while writing the
    // positions: it must equal what RecalculateBounds gives for `p` (min/max in
    // list order, the first position as the start). Taken on trust, unchecked,
    // to spare a second pass over large lists.
    void SetPositionsWithBounds(VertexList<Vector3> p, const Bounds& bounds);
    void SetNormals(VertexList<Vector3> n) { normals_ = std::move(n); ++version_; }
    void SetUvs(VertexList<Vector2> uv) { uvs_ = std::move(uv); ++version_; }

    int SubmeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubmeshCount(int n);  // new submeshes start empty; extra ones are dropped
    const std::vector<int>& Submesh(int i) const;  // empty list when out of range
    void SetSubmesh(int i, std::vector<int> indices);  // grows the count when needed
    std::vector<int> AllTriangles() const;  // every submesh, submesh 0 first
    std::size_t TriangleCount() const;

    const Bounds& GetBounds() const { return bounds_; }
    // Width² + height² + depth² of the bounding box, in the mesh's own units:
    // the game's measure of a stone's size.
    float BoundsMeasure() const { return bounds_.Size().SquaredLength(); }
    void RecalculateBounds();

    std::uint64_t Version() const { return version_; }

    // Moves the vertex and index lists out to the caller and leaves the mesh
    // empty (no vertices; the submesh count stays, each list emptied). For the
    // last owner of a mesh being replaced, so its buffers are reused, not freed.
    void TakeStorage(VertexList<Vector3>& positions, VertexList<Vector3>& normals, VertexList<Vector2>& uvs,
                     std::vector<std::vector<int>>& submeshLists) {
        positions = std::move(positions_);
        normals = std::move(normals_);
        uvs = std::move(uvs_);
        submeshLists.resize(submeshes_.size());
        for (std::size_t i = 0; i < submeshes_.size(); ++i) submeshLists[i] = std::move(submeshes_[i]);
        positions_.clear();
        normals_.clear();
        uvs_.clear();
        for (auto& s : submeshes_) s.clear();
        bounds_ = {};
        ++version_;
    }

private:
    std::string name_;
    VertexList<Vector3> positions_;
    VertexList<Vector3> normals_;
    VertexList<Vector2> uvs_;
    std::vector<std::vector<int>> submeshes_{1};
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace platform
