// The plane cutter. The results (which triangles are kept, the order of
// every list, windings, caps, the bounding box) follow the plain algorithms
// exactly; only the work is arranged differently: one pass lists the kept
// corners, each attribute's final list is then filled from that list in one
// stream, the bounds are folded over the finished positions, and the outline
// chaining goes through a spatial hash of the cut points (mesh_cut_caps.cpp).
// It does not weld, simplify or normalize.
//
// The readable reference is the literal cutter in tests/meshcut/
// (literal_mesh_cut.cpp), which does the same in the plainest way; the
// differential test compares every final list, the bounds and NaN signs of
// the two bit for bit on random and adversarial meshes, and guards every
// change made here for speed.
#include "meshcut/mesh_cut.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <iterator>

#include "meshcut/mesh_cut_detail.h"
#include "platform/mesh_renderer.h"

using platform::Mesh;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

using mesh_cut_detail::AppendNumbered;
using mesh_cut_detail::FoldBounds;
using mesh_cut_detail::GatherIterator;

namespace {

struct CornerRun {
    const int* begin;
    const int* end;
};

// One attribute's final list for a cut: the whole triangles' corners of final
// submesh 0, of submesh 1, then room for the split pieces (zeroed, written
// next). Every pass reads one source attribute and writes one stream.
template <class T>
T* FillWhole(std::vector<T>& list, const T* source, CornerRun whole0, CornerRun whole1, std::size_t size,
             std::size_t room) {
    list.clear();
    if (list.capacity() < room) list.reserve(room);
    list.insert(list.end(), GatherIterator<T>(source, whole0.begin), GatherIterator<T>(source, whole0.end));
    list.insert(list.end(), GatherIterator<T>(source, whole1.begin), GatherIterator<T>(source, whole1.end));
    list.resize(size);
    return list.data();
}

// A list that is long enough already is only cut to length: nothing to
// zero, so the three attributes are written in one pass over the corners.
template <class T>
bool FitsWithoutZeroing(const std::vector<T>& list, std::size_t size, std::size_t room) {
    return list.size() >= size && list.capacity() >= room;
}

void CopyWhole(const Vector3* positions, const Vector3* normals, const Vector2* uvs, CornerRun run, Vector3* outPositions,
               Vector3* outNormals, Vector2* outUvs) {
    const std::size_t count = static_cast<std::size_t>(run.end - run.begin);
    for (std::size_t c = 0; c < count; ++c) {
        const int v = run.begin[c];
        outPositions[c] = positions[v];
        outNormals[c] = normals[v];
        outUvs[c] = uvs[v];
    }
}

}  // namespace

float MeshCut::Plane::Raycast(Vector3 origin, Vector3 direction) const {
    const float along = Vector3::Dot(direction, normal);
    const float toPlane = -Vector3::Dot(origin, normal) - distance;
    if (along == 0.f) return 0.f;
    return toPlane / along;
}

SceneObject* MeshCut::Cut(SceneObject* victim, Vector3 anchorPoint, Vector3 normalDirection) {
    if (!victim) return nullptr;
    auto* renderer = victim->GetComponent<platform::MeshRenderer>();
    auto* drawn = victim->GetComponent<platform::MeshComponent>();
    if (!renderer || !drawn || !drawn->mesh) return nullptr;
    // Only read, never edited: a mesh that others hold too needs no copy.
    const Mesh& source = *drawn->mesh;
    if (!CheckVictim(source)) return nullptr;

    const Vector3 localNormal = victim->InverseTransformDirection(normalDirection);
    const Vector3 localPoint = victim->InverseTransformPoint(anchorPoint);
    blade.normal = localNormal.Normalized();
    blade.distance = -Vector3::Dot(blade.normal, localPoint);

    // One flag byte per vertex: bit 0 its side, bit 1 whether it occurs in
    // submesh 1 (the membership test of a triangle reads its first corner).
    // One byte more, read in place of any index out of range: the range check
    // rides along with the passes that read the indices anyway, and a broken
    // mesh is turned away before anything observable has changed.
    // Locals throughout: byte stores may alias anything, class-level state too.
    const Plane plane = blade;
    const Vector3* positions = source.Positions().data();
    const std::size_t vertexCount = source.Positions().size();
    const unsigned limit = static_cast<unsigned>(vertexCount);
    if (_vertexFlags.size() < vertexCount + 1) _vertexFlags.resize(vertexCount + 1);
    std::uint8_t* flags = _vertexFlags.data();
    for (std::size_t v = 0; v < vertexCount; ++v) flags[v] = plane.GetSide(positions[v]) ? 1 : 0;
    flags[vertexCount] = 0;
    unsigned outOfRange = 0;
    for (int index : source.Submesh(1)) {
        const unsigned u = static_cast<unsigned>(index);
        outOfRange |= u >= limit;
        flags[std::min(u, limit)] |= 2;
    }

    // Submesh 0's triangles, then submesh 1's: the mesh's full triangle list.
    // The kept whole triangles' corners are listed per final submesh and the
    // split triangles in order; the final lists are filled from those: whole
    // triangles of final submesh 0, of submesh 1, the pieces of split
    // triangles of submesh 0, of submesh 1, then the caps.
    const std::size_t cornerCount = source.Submesh(0).size() + source.Submesh(1).size();
    if (_keptCorners[0].size() < cornerCount) {
        _keptCorners[0].resize(cornerCount);
        _keptCorners[1].resize(cornerCount);
    }
    if (_splitCorners.size() < cornerCount / 3) _splitCorners.resize(cornerCount / 3);
    int* const kept0 = _keptCorners[0].data();
    int* const kept1 = _keptCorners[1].data();
    int* at0 = kept0;
    int* at1 = kept1;
    const int** splitAt = _splitCorners.data();
    for (int s = 0; s < 2; ++s) {
        const std::vector<int>& list = source.Submesh(s);
        const int* corners = list.data();
        const std::size_t count = list.size();
        for (std::size_t t = 0; t < count; t += 3) {
            const int index1 = corners[t], index2 = corners[t + 1], index3 = corners[t + 2];
            const unsigned u1 = static_cast<unsigned>(index1), u2 = static_cast<unsigned>(index2),
                           u3 = static_cast<unsigned>(index3);
            outOfRange |= (u1 >= limit) | (u2 >= limit) | (u3 >= limit);
            const unsigned f1 = flags[std::min(u1, limit)], f2 = flags[std::min(u2, limit)],
                           f3 = flags[std::min(u3, limit)];
            if (f1 & f2 & f3 & 1u) {
                // Apart per final submesh, so that both cursors stay in registers.
                if (f1 >> 1) {
                    at1[0] = index1;
                    at1[1] = index2;
                    at1[2] = index3;
                    at1 += 3;
                } else {
                    at0[0] = index1;
                    at0[1] = index2;
                    at0[2] = index3;
                    at0 += 3;
                }
            } else if ((f1 | f2 | f3) & 1u) {
                *splitAt++ = corners + t;
            }
        }
    }
    if (outOfRange) return nullptr;

    const std::vector<std::shared_ptr<platform::Material>> materials = renderer->sharedMaterials;

    const std::size_t splitAll = static_cast<std::size_t>(splitAt - _splitCorners.data());
    std::size_t split1 = 0;
    for (const int* const* at = _splitCorners.data(); at != splitAt; ++at) split1 += flags[(*at)[0]] >> 1;
    const std::size_t whole0 = static_cast<std::size_t>(at0 - kept0), whole1 = static_cast<std::size_t>(at1 - kept1);
    const std::size_t pieces0 = 6 * (splitAll - split1), pieces1 = 6 * split1;
    const std::size_t uncut = whole0 + whole1, uncapped = uncut + pieces0 + pieces1;
    // Caps of ordinary cuts take a little over three corners per cut point;
    // room for twice that, so that they rarely make the lists regrow.
    const std::size_t room = uncapped + 12 * splitAll;
    const CornerRun run0{kept0, at0}, run1{kept1, at1};
    const Vector3* normals = source.Normals().data();
    const Vector2* uvs = source.Uvs().data();
    Vector3* outPositions;
    Vector3* outNormals;
    Vector2* outUvs;
    if (FitsWithoutZeroing(leftFinalVertices, uncapped, room) && FitsWithoutZeroing(leftFinalNormals, uncapped, room) &&
        FitsWithoutZeroing(leftFinalUvs, uncapped, room)) {
        leftFinalVertices.resize(uncapped);
        leftFinalNormals.resize(uncapped);
        leftFinalUvs.resize(uncapped);
        outPositions = leftFinalVertices.data();
        outNormals = leftFinalNormals.data();
        outUvs = leftFinalUvs.data();
        CopyWhole(positions, normals, uvs, run0, outPositions, outNormals, outUvs);
        CopyWhole(positions, normals, uvs, run1, outPositions + whole0, outNormals + whole0, outUvs + whole0);
    } else {
        outPositions = FillWhole(leftFinalVertices, positions, run0, run1, uncapped, room);
        outNormals = FillWhole(leftFinalNormals, normals, run0, run1, uncapped, room);
        outUvs = FillWhole(leftFinalUvs, uvs, run0, run1, uncapped, room);
    }
    createdVertexPoints.clear();
    createdVertexPoints.reserve(2 * splitAll);

    PieceCursor pieces[2] = {{outPositions + uncut, outNormals + uncut, outUvs + uncut},
                             {outPositions + uncut + pieces0, outNormals + uncut + pieces0, outUvs + uncut + pieces0}};
    for (const int* const* at = _splitCorners.data(); at != splitAt; ++at) {
        const int index1 = (*at)[0], index2 = (*at)[1], index3 = (*at)[2];
        const unsigned f1 = flags[index1], f2 = flags[index2], f3 = flags[index3];
        const unsigned sides = (f1 & 1u) | (f2 & 1u) << 1 | (f3 & 1u) << 2;
        CutThisFace(source, sides, index1, index2, index3, pieces[f1 >> 1]);
    }

    MakeCaps();

    const std::size_t capCorners = leftFinalVertices.size() - uncapped;
    std::vector<int>& indices0 = leftFinalSubIndices[0];
    std::vector<int>& indices1 = leftFinalSubIndices[1];
    indices0.clear();
    indices0.reserve(whole0 + pieces0);
    AppendNumbered(indices0, 0, whole0);
    AppendNumbered(indices0, uncut, pieces0);
    indices1.clear();
    indices1.reserve(whole1 + pieces1 + capCorners);
    AppendNumbered(indices1, whole0, whole1);
    AppendNumbered(indices1, uncut + pieces0, pieces1 + capCorners);

    const platform::Bounds bounds = FoldBounds(leftFinalVertices.data(), leftFinalVertices.size());
    auto fresh = std::make_shared<Mesh>();
    fresh->SetName("Split Mesh Right");
    fresh->SetPositionsWithBounds(std::move(leftFinalVertices), bounds);
    fresh->SetSubmeshCount(2);
    fresh->SetSubmesh(0, std::move(indices0));
    fresh->SetSubmesh(1, std::move(indices1));
    fresh->SetNormals(std::move(leftFinalNormals));
    fresh->SetUvs(std::move(leftFinalUvs));

    std::shared_ptr<Mesh> previous = std::move(drawn->mesh);
    drawn->mesh = std::move(fresh);
    renderer->sharedMaterials = materials;

    // When nobody else holds the previous mesh it dies here; its buffers
    // become the next cut's final lists instead of going back to the heap.
    if (previous.use_count() == 1) {
        previous->TakeStorage(leftFinalVertices, leftFinalNormals, leftFinalUvs, _recycledSubmeshes);
        for (std::size_t s = 0; s < 2 && s < _recycledSubmeshes.size(); ++s)
            leftFinalSubIndices[s] = std::move(_recycledSubmeshes[s]);
    }
    return victim;
}

void MeshCut::ResetFaceCuttingTemps() { leftSide = rightSide = Side{}; }

bool MeshCut::CheckVictim(const Mesh& mesh) {
    const std::size_t vertexCount = mesh.Positions().size();
    if (mesh.Normals().size() != vertexCount || mesh.Uvs().size() != vertexCount) return false;
    if (vertexCount > static_cast<std::size_t>(INT_MAX)) return false;
    return mesh.Submesh(0).size() % 3 == 0 && mesh.Submesh(1).size() % 3 == 0;
}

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
