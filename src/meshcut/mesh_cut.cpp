// The plane cutter. The results (which triangles are kept, the order of
// every list, windings, caps, the bounding box) follow the plain algorithms
// exactly; only the work is arranged differently: one pass over the vertices
// finds their sides (four at a time, mesh_cut_sides.cpp), one pass over the
// triangles lists the kept ones without branching (as runs of vertices when
// the mesh shares none, as it never does after a cut; mesh_cut_sorting.cpp),
// the final lists are filled from those lists in one stream, the bounds come
// from a fold that needs no order where the order cannot change them, and the
// outline chaining goes through a spatial hash of the cut points
// (mesh_cut_caps.cpp). The split triangles' pieces are cut in
// mesh_cut_pieces.cpp.
// It does not weld, simplify or normalize. Two rules, which the plain cutter
// follows too, keep a coarse mesh from growing with every cut: a point counts
// as above the plane only beyond the rounding band of the mesh's size
// (MeshCut::OnPlaneBand), and a crossed triangle that has collapsed into a
// line is dropped, not split (DropCollapsed in mesh_cut_sorting.cpp).
//
// The readable reference is the literal cutter in tests/meshcut/
// (literal_mesh_cut.cpp), which does the same in the plainest way; the
// differential test compares every final list, the bounds and NaN signs of
// the two bit for bit on random and adversarial meshes, and guards every
// change made here for speed.
#include "meshcut/mesh_cut.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "meshcut/mesh_cut_detail.h"
#include "meshcut/mesh_cut_passes.h"
#include "platform/engine/scene/mesh_renderer.h"

using platform::Mesh;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

using mesh_cut_detail::AppendNumbered;
using mesh_cut_detail::CornerRun;
using mesh_cut_detail::CutBounds;
using mesh_cut_detail::KeptRun;
using mesh_cut_detail::KeptRuns;
using mesh_cut_detail::Lanes;
using mesh_cut_detail::LooseFold;
using mesh_cut_detail::SortedTriangles;

namespace {

void CopyRuns(const KeptRuns& keptRuns, const Vector3* positions, const Vector3* normals, const Vector2* uvs,
              Vector3* outPositions, Vector3* outNormals, Vector2* outUvs, LooseFold& fold) {
    for (const std::vector<KeptRun>& runs : keptRuns)
        for (const KeptRun& run : runs) {
            const std::size_t count = static_cast<std::size_t>(run.count);
            const std::size_t first = static_cast<std::size_t>(run.first);
            fold.CopyAndAddAll(positions + first, count, outPositions);
            std::memcpy(outNormals, normals + first, count * sizeof(Vector3));
            std::memcpy(outUvs, uvs + first, count * sizeof(Vector2));
            outPositions += count;
            outNormals += count;
            outUvs += count;
        }
}

// A corner's position and normal move as four floats: the fourth spills onto
// the next corner's slot, which is written after it. Four floats are read
// only from a vertex that is not the last (`lastVertex`), and the run's last
// corner is written as three, so nothing outside the lists is touched.
void CopyWhole(const Vector3* positions, const Vector3* normals, const Vector2* uvs, CornerRun run, Vector3* outPositions,
               Vector3* outNormals, Vector2* outUvs, int lastVertex) {
    const std::size_t count = static_cast<std::size_t>(run.end - run.begin);
    if (count == 0) return;
    for (std::size_t c = 0; c + 1 < count; ++c) {
        const int v = run.begin[c];
        if (v == lastVertex) {
            outPositions[c] = positions[v];
            outNormals[c] = normals[v];
        } else {
            Lanes p, n;
            std::memcpy(&p, positions + v, sizeof p);
            std::memcpy(&n, normals + v, sizeof n);
            std::memcpy(static_cast<void*>(outPositions + c), &p, sizeof p);
            std::memcpy(static_cast<void*>(outNormals + c), &n, sizeof n);
        }
        outUvs[c] = uvs[v];
    }
    const int v = run.end[-1];
    outPositions[count - 1] = positions[v];
    outNormals[count - 1] = normals[v];
    outUvs[count - 1] = uvs[v];
}

// Room for `room` values; a list without it is emptied first, as nothing in
// it needs keeping, so that making room copies nothing.
template <class T>
INTO_WIDE void MakeRoom(platform::VertexList<T>& list, std::size_t room) {
    if (list.capacity() < room) {
        list.clear();
        list.reserve(room);
    }
}

struct FinalLists {
    platform::VertexList<Vector3>& positions;
    platform::VertexList<Vector3>& normals;
    platform::VertexList<Vector2>& uvs;
};

// The final lists at the length of the uncapped mesh, the kept triangles'
// corners in place (as `runs`, else from the two corner lists). Those are
// written once, in one stream, over lists grown without zeroing; the split
// triangles' pieces after them start zeroed, as they always have.
WIDE_STORES void FillKept(FinalLists lists, const Mesh& source, const KeptRuns* runs, CornerRun run0, CornerRun run1,
                          std::size_t uncut, std::size_t uncapped, std::size_t room, LooseFold& runFold) {
    const Vector3* positions = source.Positions().data();
    const Vector3* normals = source.Normals().data();
    const Vector2* uvs = source.Uvs().data();
    MakeRoom(lists.positions, room);
    MakeRoom(lists.normals, room);
    MakeRoom(lists.uvs, room);
    const std::size_t whole0 = static_cast<std::size_t>(run0.end - run0.begin);
    platform::ResizeForOverwrite(lists.positions, uncut);
    platform::ResizeForOverwrite(lists.normals, uncut);
    platform::ResizeForOverwrite(lists.uvs, uncut);
    Vector3* outPositions = lists.positions.data();
    Vector3* outNormals = lists.normals.data();
    Vector2* outUvs = lists.uvs.data();
    if (runs) {
        CopyRuns(*runs, positions, normals, uvs, outPositions, outNormals, outUvs, runFold);
    } else {
        const int lastVertex = static_cast<int>(source.Positions().size()) - 1;
        CopyWhole(positions, normals, uvs, run0, outPositions, outNormals, outUvs, lastVertex);
        CopyWhole(positions, normals, uvs, run1, outPositions + whole0, outNormals + whole0, outUvs + whole0, lastVertex);
    }
    lists.positions.resize(uncapped);
    lists.normals.resize(uncapped);
    lists.uvs.resize(uncapped);
}

// The final index lists: the kept triangles of final submesh 0, then its
// pieces; those of submesh 1, then its pieces and the caps.
WIDE_STORES void NumberIndices(std::vector<int>& indices0, std::vector<int>& indices1, std::size_t whole0,
                               std::size_t whole1, std::size_t pieces0, std::size_t pieces1, std::size_t capCorners) {
    const std::size_t uncut = whole0 + whole1;
    indices0.clear();
    indices0.reserve(whole0 + pieces0);
    AppendNumbered(indices0, 0, whole0);
    AppendNumbered(indices0, uncut, pieces0);
    indices1.clear();
    indices1.reserve(whole1 + pieces1 + capCorners);
    AppendNumbered(indices1, whole0, whole1);
    AppendNumbered(indices1, uncut + pieces0, pieces1 + capCorners);
}

}  // namespace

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
    blade.onPlane = OnPlaneBand(source.GetBounds(), blade.normal, blade.distance);

    // One flag byte per vertex and one more (MarkVertices); a broken mesh is
    // turned away before anything observable has changed.
    const Plane plane = blade;
    const std::size_t vertexCount = source.Positions().size();
    if (_vertexFlags.size() < vertexCount + 1) _vertexFlags.resize(vertexCount + 1);
    std::uint8_t* flags = _vertexFlags.data();
    const bool unshared = mesh_cut_detail::LooksUnshared(source);
    LooseFold keptSide;
    if (!mesh_cut_detail::MarkVertices(source, plane.normal, plane.distance, plane.onPlane, unshared, flags, keptSide))
        return nullptr;

    // The final lists are filled from the sorted triangles: whole triangles
    // of final submesh 0, of submesh 1, the pieces of split triangles of
    // submesh 0, of submesh 1, then the caps.
    const std::size_t cornerCount = source.Submesh(0).size() + source.Submesh(1).size();
    if (_keptCorners[0].size() < cornerCount) {
        _keptCorners[0].resize(cornerCount);
        _keptCorners[1].resize(cornerCount);
    }
    if (_splitCorners.size() < cornerCount / 3) _splitCorners.resize(cornerCount / 3);
    SortedTriangles sorted = mesh_cut_detail::SortTriangles(source, flags, unshared, _keptCorners[0].data(),
                                                            _keptCorners[1].data(), _splitCorners.data());
    mesh_cut_detail::DropCollapsed(source, flags, _splitCorners.data(), sorted);

    const platform::Bounds bounds = FillFinalLists(source, flags, sorted, keptSide);
    PutInPlace(*drawn, *renderer, bounds);
    return victim;
}

inline platform::Bounds MeshCut::FillFinalLists(const Mesh& source, const std::uint8_t* flags,
                                                const SortedTriangles& sorted, const LooseFold& keptSide) {
    const int** const splitBegin = _splitCorners.data();
    const int** const splitAt = sorted.splitEnd;
    const std::size_t splitAll = static_cast<std::size_t>(splitAt - splitBegin);
    std::size_t split1 = 0;
    for (const int* const* at = splitBegin; at != splitAt; ++at) split1 += (flags[(*at)[0]] >> 1) & 1u;
    const std::size_t whole0 = sorted.whole[0], whole1 = sorted.whole[1];
    const std::size_t pieces0 = 6 * (splitAll - split1), pieces1 = 6 * split1;
    const std::size_t uncut = whole0 + whole1, uncapped = uncut + pieces0 + pieces1;
    // Caps of ordinary cuts take a little over three corners per cut point;
    // room for twice that, so that they rarely make the lists regrow.
    const std::size_t room = uncapped + 12 * splitAll;
    LooseFold runFold;
    FillKept({leftFinalVertices, leftFinalNormals, leftFinalUvs}, source, sorted.asRuns ? sorted.runs : nullptr,
             sorted.kept[0], sorted.kept[1], uncut, uncapped, room, runFold);
    Vector3* const outPositions = leftFinalVertices.data();
    Vector3* const outNormals = leftFinalNormals.data();
    Vector2* const outUvs = leftFinalUvs.data();
    createdVertexPoints.clear();
    createdVertexPoints.reserve(2 * splitAll);

    PieceCursor pieces[2] = {{outPositions + uncut, outNormals + uncut, outUvs + uncut},
                             {outPositions + uncut + pieces0, outNormals + uncut + pieces0, outUvs + uncut + pieces0}};
    CutPieces(source, flags, splitBegin, splitAt, pieces);

    MakeCaps();

    const std::size_t capCorners = leftFinalVertices.size() - uncapped;
    std::vector<int>& indices0 = leftFinalSubIndices[0];
    std::vector<int>& indices1 = leftFinalSubIndices[1];
    NumberIndices(indices0, indices1, whole0, whole1, pieces0, pieces1, capCorners);

    const LooseFold* wholeFold = sorted.asRuns ? &runFold : sorted.keptSideHolds ? &keptSide : nullptr;
    return CutBounds(leftFinalVertices.data(), leftFinalVertices.size(), uncut, wholeFold);
}

inline void MeshCut::PutInPlace(platform::MeshComponent& drawn, platform::MeshRenderer& renderer,
                                const platform::Bounds& bounds) {
    const std::vector<std::shared_ptr<platform::Material>> materials = renderer.sharedMaterials;
    std::vector<int>& indices0 = leftFinalSubIndices[0];
    std::vector<int>& indices1 = leftFinalSubIndices[1];
    auto fresh = std::make_shared<Mesh>();
    fresh->SetName("Split Mesh Right");
    fresh->SetPositionsWithBounds(std::move(leftFinalVertices), bounds);
    fresh->SetSubmeshCount(2);
    fresh->SetSubmesh(0, std::move(indices0));
    fresh->SetSubmesh(1, std::move(indices1));
    fresh->SetNormals(std::move(leftFinalNormals));
    fresh->SetUvs(std::move(leftFinalUvs));

    std::shared_ptr<Mesh> previous = std::move(drawn.mesh);
    drawn.mesh = std::move(fresh);
    renderer.sharedMaterials = materials;

    // When nobody else holds the previous mesh it dies here; its buffers
    // become the next cut's final lists instead of going back to the heap.
    if (previous.use_count() == 1) {
        previous->TakeStorage(leftFinalVertices, leftFinalNormals, leftFinalUvs, _recycledSubmeshes);
        for (std::size_t s = 0; s < 2 && s < _recycledSubmeshes.size(); ++s)
            leftFinalSubIndices[s] = std::move(_recycledSubmeshes[s]);
    }
}

float MeshCut::OnPlaneBand(const platform::Bounds& bounds, Vector3 normal, float distance) {
    constexpr float kShare = 0x1p-20f;
    float reach = 0.f;  // the largest coordinate's size; NaN stays, as no comparison takes it
    for (float c : {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z})
        if (std::fabs(c) > reach || c != c) reach = std::fabs(c);
    if (!(reach <= FLT_MAX)) return 0.f;
    // Scaled before it is summed, so that it cannot overflow.
    const float across = std::fabs(normal.x) + std::fabs(normal.y) + std::fabs(normal.z);
    return kShare * reach * across + kShare * std::fabs(distance);
}

bool MeshCut::CheckVictim(const Mesh& mesh) {
    const std::size_t vertexCount = mesh.Positions().size();
    if (mesh.Normals().size() != vertexCount || mesh.Uvs().size() != vertexCount) return false;
    if (vertexCount > static_cast<std::size_t>(INT_MAX)) return false;
    return mesh.Submesh(0).size() % 3 == 0 && mesh.Submesh(1).size() % 3 == 0;
}
