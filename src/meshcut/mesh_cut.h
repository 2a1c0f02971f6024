// MeshCut: cuts a scene object's mesh by a plane, keeps the part on the side
// the plane's normal points to and closes the opening with flat caps drawn by
// submesh 1. Class-level state only; calls must not overlap (main thread).
// It does not touch the object's transform, colliders or children, and it
// never shares vertices in its result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/scene/scene_object.h"
#include "platform/graphics/mesh.h"
#include "platform/math/vector.h"

namespace platform {
class MeshComponent;
class MeshRenderer;
}  // namespace platform
namespace mesh_cut_detail {
struct LooseFold;
struct SortedTriangles;
}  // namespace mesh_cut_detail

class MeshCut {
public:
    MeshCut() {}

    // Cuts `victim`'s mesh by the plane through `anchorPoint` with normal
    // `normalDirection` (world space, any non-zero length). Returns the victim;
    // null when it has no renderer, no mesh, or a mesh whose index lists are
    // broken (index out of range, a list not in threes, normals or texture
    // coordinates missing) — then nothing is changed.
    static platform::SceneObject* Cut(platform::SceneObject* victim, platform::Vector3 anchorPoint,
                                      platform::Vector3 normalDirection);

    // Cut points the last call recorded (two per split triangle).
    static std::size_t CreatedVertexPointCount() { return createdVertexPoints.size(); }

private:
    // A point is on the kept side when its value clears `onPlane`: points
    // that the rounding of earlier cuts left on either side of the plane
    // (their cut points, cap corners and cap centres) count as on it, and so
    // as cut away, as points exactly on it do. Else a cut by a plane that
    // already holds a face (the same plane again, or one through a flat side)
    // would shred the face along the rounding and cap it a second time.
    struct Plane {
        platform::Vector3 normal;
        float distance;
        float onPlane;
        bool GetSide(platform::Vector3 p) const { return platform::Vector3::Dot(normal, p) + distance > onPlane; }
    };
    // The band of rounding for a mesh within `bounds`: a millionth (2^-20) of
    // the largest value a plane's terms can take there. None when the bounds
    // are not finite, as such a mesh has no size to measure rounding by.
    static float OnPlaneBand(const platform::Bounds& bounds, platform::Vector3 normal, float distance);
    // Where one cut triangle's two kept pieces go in the final lists.
    struct PieceCursor {
        platform::Vector3* positions;
        platform::Vector3* normals;
        platform::Vector2* uvs;
    };

    static bool CheckVictim(const platform::Mesh& mesh);
    // The cut's last phases, after the passes over vertices and triangles
    // (mesh_cut_passes.h): the final lists filled, pieces and caps included,
    // and their bounds; then the fresh mesh in place of the victim's. Defined
    // (and used) in mesh_cut.cpp only.
    static inline platform::Bounds FillFinalLists(const platform::Mesh& source, const std::uint8_t* flags,
                                                  const mesh_cut_detail::SortedTriangles& sorted,
                                                  const mesh_cut_detail::LooseFold& keptSide);
    static inline void PutInPlace(platform::MeshComponent& drawn, platform::MeshRenderer& renderer,
                                  const platform::Bounds& bounds);
    // The split triangles' pieces, each into the cursor of its final submesh
    // (bit 1 of its first corner's flag byte); bit 0 of a flag is its side.
    static void CutPieces(const platform::Mesh& source, const std::uint8_t* flags, const int* const* splitBegin,
                          const int* const* splitEnd, PieceCursor (&pieces)[2]);
    static void MakeCaps();
    static void FillCap(std::vector<platform::Vector3>& vertices);

    // Lookup helpers that keep the results of the plain algorithms while
    // avoiding their linear searches. The inline ones are defined (and used)
    // in mesh_cut_caps.cpp only.
    static void BuildCapIndex();
    static inline bool IsPlaced(int point);
    static inline void Place(int point);
    static inline int NextCandidate(int lastPoint, int fromSegment, int& firstOfAll);
    static inline void AppendToOutline(int point);

    static inline Plane blade;
    static inline std::vector<platform::Vector3> createdVertexPoints;
    static inline std::vector<platform::Vector3> capVertpolygon;
    static inline std::array<std::vector<int>, 2> leftFinalSubIndices;
    static inline platform::VertexList<platform::Vector3> leftFinalVertices;
    static inline platform::VertexList<platform::Vector3> leftFinalNormals;
    static inline platform::VertexList<platform::Vector2> leftFinalUvs;

    static inline std::vector<std::uint8_t> _vertexFlags;
    static inline std::vector<const int*> _splitCorners;  // first index of each split triangle
    static inline std::array<std::vector<int>, 2> _keptCorners;  // whole kept triangles, per final submesh
    static inline std::vector<std::vector<int>> _recycledSubmeshes;

    // Cap index: the cut points grouped by exact value (a group is placed or
    // not, as a value is), the groups hashed by grid cell, and the pairs of
    // groups within the "same point" tolerance of each other.
    struct CapCell {
        std::uint32_t tag;
        int firstGroup;  // -1: free
    };
    struct CapGroup {
        platform::Vector3 value;
        int firstMember;  // its points, linked through _entryNext
        int nextInCell;
        int firstNear;    // into _nearGroups / _nearNext, -1: none
        int placed;
    };
    static void LinkNearGroups(int a, int b);
    static inline std::vector<CapCell> _capCells;
    static inline std::vector<CapGroup> _capGroups;
    static inline std::vector<int> _pointIds;   // group of each cut point, -1 for one with a NaN
    static inline std::vector<int> _entryNext;
    static inline std::vector<int> _nearGroups;
    static inline std::vector<int> _nearNext;
    static inline std::vector<platform::Vector2> _capUvs;
    static inline std::vector<platform::Vector3> _capNormals;
    static inline std::vector<int> _capTriangles;
};
