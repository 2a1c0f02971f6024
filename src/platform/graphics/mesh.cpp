/*
 * Vertex positions, their bounding box and the per-submesh index lists are kept in step here. Each
 * setter that stores data bumps version_, while RecalculateBounds alone leaves it unchanged.
 */
#include "platform/graphics/mesh.h"

#include <algorithm>

namespace platform {

void Mesh::SetPositions(VertexList<Vector3> p) {
    positions_ = std::move(p);
    RecalculateBounds();
    ++version_;
}

void Mesh::SetPositionsWithBounds(VertexList<Vector3> p, const Bounds& bounds) {
    positions_ = std::move(p);
    bounds_ = bounds;
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first position, not from zero, keeps the origin out of the box: x values 3
    // and 5 give 3..5, not 0..5.
    Vector3 lo = positions_[0], hi = positions_[0];
    for (const Vector3& v : positions_) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = {lo, hi};
}

void Mesh::SetSubmeshCount(int n) {
    submeshes_.resize(static_cast<std::size_t>(std::max(n, 0)));
    ++version_;
}

const std::vector<int>& Mesh::Submesh(int i) const {
    static const std::vector<int> kEmpty;
    if (i < 0 || i >= SubmeshCount()) return kEmpty;
    return submeshes_[static_cast<std::size_t>(i)];
}

void Mesh::SetSubmesh(int i, std::vector<int> indices) {
    if (i < 0) return;
    // Skipped submeshes come into being empty: index 3 on a mesh with one submesh makes four, with
    // 1 and 2 empty.
    if (i >= SubmeshCount()) submeshes_.resize(static_cast<std::size_t>(i) + 1);
    submeshes_[static_cast<std::size_t>(i)] = std::move(indices);
    ++version_;
}

std::vector<int> Mesh::AllTriangles() const {
    std::vector<int> all;
    all.reserve(TriangleCount() * 3);
    for (const auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

std::size_t Mesh::TriangleCount() const {
    std::size_t n = 0;
    // Whole division ignores an incomplete triangle, so 7 indices count as 2.
    for (const auto& s : submeshes_) n += s.size() / 3;
    return n;
}

}  // namespace platform
