// A bounding-volume hierarchy over one mesh's triangles, in the mesh's own
// coordinates: nearest ray hit and "does any triangle touch this box".
// Built once per mesh version and cached on the MeshCollider; it keeps a
// copy of the corners, so a later edit of the mesh cannot be read half-way.
// It does not know about transforms: callers map rays and boxes into the
// mesh's space first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/math/vector.h"

namespace platform {

// A box with three half-axis vectors; they need not be orthogonal or of
// equal length, so a scaled and turned box mapped into another object's
// space stays exact.
struct Parallelepiped {
    Vector3 center;
    Vector3 axis[3];  // half extents along each edge direction
};

struct BvhRayHit {
    float distance = 0;  // along the ray, in units of the ray's direction length
    int triangle = -1;   // index into the mesh's full triangle list (AllTriangles order)
    float u = 0, v = 0;  // barycentric weights of corners 1 and 2
};

class TriangleBvh {
public:
    explicit TriangleBvh(const Mesh& mesh);

    const Mesh* source = nullptr;  // the mesh it was built from (identity only)
    std::uint64_t version = 0;     // that mesh's Version() at build time

    std::size_t TriangleCount() const { return corners_.size() / 3; }
    // Corners of triangle t in AllTriangles order, and the vertex indices.
    const Vector3* Corners(int t) const { return &corners_[static_cast<std::size_t>(t) * 3]; }
    const int* VertexIndices(int t) const { return &indices_[static_cast<std::size_t>(t) * 3]; }

    // Nearest hit with distance in [0, maxDistance]; both faces count.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, BvhRayHit& hit) const;
    // True when at least one triangle touches or crosses the box.
    bool Overlaps(const Parallelepiped& box) const;

private:
    struct Node {
        Vector3 lo, hi;
        int first = 0, count = 0;  // leaf: range in order_; inner: count == 0
        int left = -1, right = -1;
    };
    struct Item {
        Vector3 centroid;
        int triangle;
    };
    static void SortAlongCurve(std::vector<Item>& items, Vector3 lo, Vector3 hi);
    int Build(int first, int count, std::vector<Item>& items);

    std::vector<Vector3> corners_;  // three per triangle, original order
    std::vector<int> indices_;      // vertex indices, three per triangle
    std::vector<int> order_;        // triangle ids, grouped by leaf
    std::vector<Node> nodes_;
};

// Exact separating-axis test of one triangle against a parallelepiped;
// touching counts as overlapping.
bool TriangleTouchesBox(const Vector3 tri[3], const Parallelepiped& box);

}  // namespace platform
