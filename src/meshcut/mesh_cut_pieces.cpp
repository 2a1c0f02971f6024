// The pieces of the split triangles: each triangle the blade crosses leaves
// two triangles on the kept side, between its kept corners and the two
// points where the blade crosses its edges. The arithmetic is the plain
// cutter's, operation for operation (see mesh_cut.cpp's header).
#include "meshcut/mesh_cut.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

float MeshCut::Plane::Raycast(Vector3 origin, Vector3 direction) const {
    const float along = Vector3::Dot(direction, normal);
    const float toPlane = -Vector3::Dot(origin, normal) - distance;
    if (along == 0.f) return 0.f;
    return toPlane / along;
}

void MeshCut::CutPieces(const Mesh& source, const std::uint8_t* flags, const int* const* splitBegin,
                        const int* const* splitEnd, PieceCursor (&pieces)[2]) {
    for (const int* const* at = splitBegin; at != splitEnd; ++at) {
        const int index1 = (*at)[0], index2 = (*at)[1], index3 = (*at)[2];
        const unsigned f1 = flags[index1], f2 = flags[index2], f3 = flags[index3];
        const unsigned sides = (f1 & 1u) | (f2 & 1u) << 1 | (f3 & 1u) << 2;
        CutThisFace(source, sides, index1, index2, index3, pieces[(f1 >> 1) & 1u]);
    }
}

void MeshCut::ResetFaceCuttingTemps() { leftSide = rightSide = Side{}; }

void MeshCut::CutThisFace(const Mesh& mesh, unsigned sides, int index1, int index2, int index3, PieceCursor& out) {
    const Vector3* positions = mesh.Positions().data();
    const Vector3* normals = mesh.Normals().data();
    const Vector2* uvs = mesh.Uvs().data();

    // Class-level temporaries, as the plain cutter has them: the arithmetic
    // below must compile to the same operations in the same order, down to
    // which NaN a sum of two NaNs passes on.
    ResetFaceCuttingTemps();
    const int corners[3] = {index1, index2, index3};
    for (int c = 0; c < 3; ++c) {
        const std::size_t v = static_cast<std::size_t>(corners[c]);
        ((sides >> c) & 1u ? leftSide : rightSide).Take({positions[v], normals[v], uvs[v]});
    }
    const Corner cut1 = Crossing(leftSide.first, rightSide.first);
    const Corner cut2 = Crossing(leftSide.last, rightSide.last);
    createdVertexPoints.push_back(cut1.point);
    createdVertexPoints.push_back(cut2.point);

    // Each piece is wound so that its first two edges' cross product agrees
    // with the normal of its cut point.
    auto addPiece = [&out](Vector3 faceNormal, const Corner (&corners)[3]) {
        const Vector3 cross = Vector3::Cross((corners[1].point - corners[0].point).Normalized(),
                                             (corners[2].point - corners[0].point).Normalized());
        const bool reversed = Vector3::Dot(cross, faceNormal) < 0.f;
        for (int c = 0; c < 3; ++c) {
            const Corner& from = corners[reversed ? 2 - c : c];
            out.positions[c] = from.point;
            out.normals[c] = from.normal;
            out.uvs[c] = from.uv;
        }
        out.positions += 3;
        out.normals += 3;
        out.uvs += 3;
    };
    addPiece(cut1.normal, {leftSide.first, cut1, cut2});
    addPiece(cut2.normal, {leftSide.first, leftSide.last, cut2});
}

// Where the blade crosses the edge from a kept corner to a cut-away one.
MeshCut::Corner MeshCut::Crossing(const Corner& left, const Corner& right) {
    const Vector3 edge = right.point - left.point;
    const float t = blade.Raycast(left.point, edge.Normalized()) / edge.Length();
    return {Vector3::Lerp(left.point, right.point, t), Vector3::Lerp(left.normal, right.normal, t),
            Vector2::Lerp(left.uv, right.uv, t)};
}
