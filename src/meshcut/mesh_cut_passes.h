// The cutter's first two passes, as mesh_cut.cpp calls them: the vertex pass
// (each vertex's side of the blade and its flags, mesh_cut_sides.cpp) and
// the triangle pass (the kept triangles listed per final submesh, the split
// ones in order, mesh_cut_sorting.cpp). Internal to the cutter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "meshcut/mesh_cut_detail.h"
#include "platform/graphics/mesh.h"
#include "platform/math/vector.h"

// The passes that mostly write memory get a second build for processors with
// 32-byte stores, chosen once at start-up; the arithmetic is the same
// operations on the same values either way (no fused multiply-add), so the
// results are too. Elsewhere (the browser, other processors) there is one.
#if defined(__x86_64__) && defined(__linux__) && !defined(__EMSCRIPTEN__)
#define WIDE_STORES __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_STORES
#endif
// Inlined where called, so that it takes the caller's build.
#define INTO_WIDE __attribute__((always_inline)) inline

namespace mesh_cut_detail {

// A stretch of a corner list: the kept triangles' corners of one final submesh.
struct CornerRun {
    const int* begin;
    const int* end;
};

// A stretch of consecutive vertices that whole kept triangles cover in order.
struct KeptRun {
    int first;
    int count;
};

using KeptRuns = std::array<std::vector<KeptRun>, 2>;  // per final submesh

// A mesh whose first triangle is three consecutive vertices is taken for
// one that shares none (sorted in runs); the others share many, and the
// bounding box is then folded over their kept side's vertices.
bool LooksUnshared(const platform::Mesh& source);

// The flag bits (2 to 7) of the first kept vertex with each of the six
// extremes of the vertex pass's loose fold.
constexpr unsigned kExtremeMarks = 0xfcu;

// The vertex pass. One flag byte per vertex: bit 0 its side, bit 1 whether
// it occurs in submesh 1 (the membership test of a triangle reads its first
// corner). One byte more, written in place of any index of submesh 1 out of
// range; every index is checked before a triangle reads a flag by it.
// Unless `unshared`, the kept side's vertices are folded into `keptSide`
// and its extremes marked (bits 2 to 7). False when an index is out of range.
// A vertex is on the kept side when its value is above `onPlane` (MeshCut's Plane).
bool MarkVertices(const platform::Mesh& source, Vector3 normal, float distance, float onPlane, bool unshared,
                  std::uint8_t* flags, LooseFold& keptSide);

// What the triangle pass found.
struct SortedTriangles {
    bool asRuns;         // the kept triangles are listed as `runs`, else as `kept`
    bool keptSideHolds;  // the vertex pass's loose fold holds for the final list
    const int** splitEnd;
    std::size_t whole[2];  // kept corners per final submesh
    CornerRun kept[2];
    const KeptRuns* runs;
};

// The triangle pass: submesh 0's triangles, then submesh 1's (the mesh's full
// triangle list). The kept whole triangles are listed per final submesh (in
// `kept0`, `kept1`, room for every corner each) and the split triangles in
// order (from `splitBegin`). A mesh whose triangles are three consecutive
// vertices each (every mesh the cutter made) has its kept triangles listed
// as runs of vertices instead.
SortedTriangles SortTriangles(const platform::Mesh& source, const std::uint8_t* flags, bool unshared, int* kept0,
                              int* kept1, const int** splitBegin);

// Takes out of the split list the triangles that have collapsed into a line
// (two corners at one position). Their kept part has no area, yet split they
// would leave two such triangles on the kept side, each split again by the
// next plane through them: every cut of a stone lowered without turning
// doubled them. Dropped, they leave nothing: their cut points are ones their
// neighbours along the same edge make too. The rest keep their order.
void DropCollapsed(const platform::Mesh& source, const std::uint8_t* flags, const int** splitBegin,
                   SortedTriangles& sorted);

}  // namespace mesh_cut_detail
