// The plane cutter. The results (which triangles are kept, the order of
// every list, windings, caps, the bounding box) follow the plain algorithms
// exactly; only the work is arranged differently: one pass over the vertices
// finds their sides (four at a time), one pass over the triangles lists the
// kept ones without branching (as runs of vertices when the mesh shares none,
// as it never does after a cut), the final lists are filled from those lists
// in one stream, the bounds come from a fold that needs no order where the
// order cannot change them, and the outline chaining goes through a spatial
// hash of the cut points (mesh_cut_caps.cpp). The split triangles' pieces
// are cut in mesh_cut_pieces.cpp.
// It does not weld, simplify or normalize.
//
// The readable reference is the literal cutter in tests/meshcut/
// (literal_mesh_cut.cpp), which does the same in the plainest way; the
// differential test compares every final list, the bounds and NaN signs of
// the two bit for bit on random and adversarial meshes, and guards every
// change made here for speed.
#include "meshcut/mesh_cut.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <iterator>
#include <type_traits>

#include "meshcut/mesh_cut_detail.h"
#include "platform/engine/scene/mesh_renderer.h"

using platform::Mesh;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

using mesh_cut_detail::AppendNumbered;
using mesh_cut_detail::CutBounds;
using mesh_cut_detail::FourPositions;
using mesh_cut_detail::Lanes;
using mesh_cut_detail::LooseFold;
using mesh_cut_detail::ThreeFolds;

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

namespace {

struct CornerRun {
    const int* begin;
    const int* end;
};

// True when every index of `list` is below `limit` (a negative one is not).
WIDE_STORES bool IndicesBelow(const std::vector<int>& list, unsigned limit) {
    unsigned beyond = 0;
    for (int index : list) beyond |= static_cast<unsigned>(index) >= limit;
    return beyond == 0;
}

// Which final submesh a whole kept triangle of the list being sorted goes to:
// submesh 0's follow their first corner's membership in submesh 1, submesh
// 1's all go to 1, and without a submesh 1 everything goes to 0.
enum class Route { ToFirst, ToSecond, ByFlag };

// Where the kept triangles' corners and the split triangles are listed.
struct CornerSorting {
    int* at[2];
    const int** splitAt;
    unsigned seen;  // the flags of every corner, or-ed
};

// Lists the kept triangles' corners and the split triangles of one submesh.
// Without branches: every triangle's corners are written to the lists it may
// go to, and a cursor only moves on past those of a kept one.
template <Route route>
void SortCorners(const std::vector<int>& list, const std::uint8_t* flags, CornerSorting& out) {
    const int* corners = list.data();
    const std::size_t count = list.size();
    int* at0 = out.at[0];
    int* at1 = out.at[1];
    const int** splitAt = out.splitAt;
    unsigned seen = out.seen;
    for (std::size_t t = 0; t < count; t += 3) {
        // Read unsigned: every index was checked against the vertex count.
        const unsigned a = static_cast<unsigned>(corners[t]), b = static_cast<unsigned>(corners[t + 1]),
                       c = static_cast<unsigned>(corners[t + 2]);
        const unsigned fa = flags[a], fb = flags[b], fc = flags[c];
        const unsigned all = fa & fb & fc, any = fa | fb | fc;
        const unsigned kept = all & 1u;
        seen |= any;
        *splitAt = corners + t;
        splitAt += (any ^ all) & 1u;
        if constexpr (route != Route::ToSecond) {
            at0[0] = static_cast<int>(a);
            at0[1] = static_cast<int>(b);
            at0[2] = static_cast<int>(c);
        }
        if constexpr (route != Route::ToFirst) {
            at1[0] = static_cast<int>(a);
            at1[1] = static_cast<int>(b);
            at1[2] = static_cast<int>(c);
        }
        if constexpr (route == Route::ToFirst) {
            at0 += 3 * kept;
        } else if constexpr (route == Route::ToSecond) {
            at1 += 3 * kept;
        } else {
            const unsigned second = kept & (fa >> 1);
            at0 += 3 * (kept ^ second);
            at1 += 3 * second;
        }
    }
    out.at[0] = at0;
    out.at[1] = at1;
    out.splitAt = splitAt;
    out.seen = seen;
}

// A stretch of consecutive vertices that whole kept triangles cover in order.
struct KeptRun {
    int first;
    int count;
};

// Per final submesh; class-level, like the cutter's other lists.
std::array<std::vector<KeptRun>, 2> keptRuns;

// The kept triangles of a mesh whose triangles are three consecutive vertices
// each, as runs per final submesh, and the split triangles in order. A run
// stays open until a triangle does not continue it, across submeshes too.
struct RunSorting {
    explicit RunSorting(const int** splits) : splitAt(splits) {
        keptRuns[0].clear();
        keptRuns[1].clear();
    }
    void Close() {
        for (std::size_t l = 0; l < 2; ++l) {
            if (open[l].count > 0) keptRuns[l].push_back(open[l]);
            for (const KeptRun& run : keptRuns[l]) whole[l] += static_cast<std::size_t>(run.count);
        }
    }
    KeptRun open[2] = {{-1, 0}, {-1, 0}};
    std::size_t whole[2] = {0, 0};
    const int** splitAt;
};

// Extends the open run by `corners` vertices from `a`, or closes it and opens
// one there.
void ExtendRun(KeptRun& open, std::vector<KeptRun>& runs, int a, int corners) {
    if (a == open.first + open.count) {
        open.count += corners;
        return;
    }
    if (open.count > 0) runs.push_back(open);
    open = {a, corners};
}

// Triangles [t, end) of SortRuns one by one; false at the first kept one
// that is not three consecutive vertices.
template <Route route>
bool SortRunTriangles(const int* corners, std::size_t t, std::size_t end, const std::uint8_t* flags,
                      const int**& splitAt, KeptRun& open0, KeptRun& open1) {
    for (; t < end; t += 3) {
        const int a = corners[t], b = corners[t + 1], c = corners[t + 2];
        const unsigned fa = flags[a], fb = flags[b], fc = flags[c];
        const unsigned kept = fa & fb & fc & 1u;
        *splitAt = corners + t;
        splitAt += ((fa | fb | fc) & 1u) ^ kept;
        if (!kept) continue;
        const unsigned first = static_cast<unsigned>(a);
        if (static_cast<unsigned>(b) != first + 1u || static_cast<unsigned>(c) != first + 2u) return false;
        if (route == Route::ToFirst || (route == Route::ByFlag && !((fa >> 1) & 1u)))
            ExtendRun(open0, keptRuns[0], a, 3);
        else
            ExtendRun(open1, keptRuns[1], a, 3);
    }
    return true;
}

// Corners per block that SortRuns tries to take whole: sixteen triangles.
constexpr std::size_t kRunBlock = 48;

// As SortCorners, in runs; false at the first kept triangle that is not three
// consecutive vertices, leaving the lists unfinished.
template <Route route>
bool SortRuns(const std::vector<int>& list, const std::uint8_t* flags, RunSorting& out) {
    const int* corners = list.data();
    const std::size_t count = list.size();
    const int** splitAt = out.splitAt;
    KeptRun open0 = out.open[0], open1 = out.open[1];
    bool consecutive = true;
    for (std::size_t t = 0, blockEnd = 0; t < count; t = blockEnd) {
        // A block of triangles over consecutive vertices whose flags are all
        // alike is kept or cut away whole: it goes where its triangles would
        // go one by one, and none of them is split.
        blockEnd = t + kRunBlock;
        if (blockEnd > count) {
            blockEnd = count;
        } else {
            const unsigned first = static_cast<unsigned>(corners[t]);
            unsigned stray = 0;
            for (std::size_t k = 0; k < kRunBlock; ++k)
                stray |= static_cast<unsigned>(corners[t + k]) ^ (first + static_cast<unsigned>(k));
            if (stray == 0) {
                // Every index was checked against the vertex count already.
                std::uint8_t bytes[kRunBlock];
                std::memcpy(bytes, flags + first, kRunBlock);
                unsigned all = 0xffu, any = 0;
                for (std::uint8_t f : bytes) {
                    all &= f;
                    any |= f;
                }
                if ((any & 1u) == 0) continue;
                if (all == any) {
                    const int a = static_cast<int>(first), block = static_cast<int>(kRunBlock);
                    if (route == Route::ToFirst || (route == Route::ByFlag && !((all >> 1) & 1u)))
                        ExtendRun(open0, keptRuns[0], a, block);
                    else
                        ExtendRun(open1, keptRuns[1], a, block);
                    continue;
                }
            }
        }
        if (!SortRunTriangles<route>(corners, t, blockEnd, flags, splitAt, open0, open1)) {
            consecutive = false;
            break;
        }
    }
    out.open[0] = open0;
    out.open[1] = open1;
    out.splitAt = splitAt;
    return consecutive;
}

void CopyRuns(const Vector3* positions, const Vector3* normals, const Vector2* uvs, Vector3* outPositions,
              Vector3* outNormals, Vector2* outUvs, LooseFold& fold) {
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

typedef int Masks __attribute__((vector_size(16)));

// Bit 0 of every vertex's flag byte: its side of the blade, four vertices at
// a time with the very operations of Plane::GetSide in the same order. With
// `foldKept`, the kept side's vertices are loosely folded too (`kept`).
template <bool foldKept>
void MarkSides(Vector3 normal, float distance, const Vector3* positions, std::size_t count, std::uint8_t* flags,
               LooseFold& kept) {
    const Lanes inf{INFINITY, INFINITY, INFINITY, INFINITY};
    const Lanes nx = Lanes{} + normal.x, ny = Lanes{} + normal.y, nz = Lanes{} + normal.z, d = Lanes{} + distance;
    ThreeFolds folds;  // x, y, z
    const std::size_t wide = count / 4 * 4;
    for (std::size_t v = 0; v < wide; v += 4) {
        const FourPositions p(positions + v);
        const Masks side = nx * p.x + ny * p.y + nz * p.z + d > Lanes{};
        const std::uint32_t bytes = static_cast<std::uint32_t>((side[0] & 1) | (side[1] & 0x100) | (side[2] & 0x10000) |
                                                               (side[3] & 0x1000000));
        std::memcpy(flags + v, &bytes, sizeof bytes);
        if constexpr (foldKept) {
            const Lanes lx = side ? p.x : inf, ly = side ? p.y : inf, lz = side ? p.z : inf;
            const Lanes hx = side ? p.x : -inf, hy = side ? p.y : -inf, hz = side ? p.z : -inf;
            folds.Take(lx, ly, lz, hx, hy, hz);
        }
    }
    for (std::size_t v = wide; v < count; ++v) {
        const bool side = Vector3::Dot(normal, positions[v]) + distance > 0.f;
        flags[v] = side ? 1 : 0;
        if (foldKept && side) kept.Add(Lanes{positions[v].x, positions[v].y, positions[v].z, 0.f});
    }
    if constexpr (foldKept)
        for (int k = 0; k < 4; ++k) {
            kept.Low(Lanes{folds.lo[0][k], folds.lo[1][k], folds.lo[2][k], 0.f});
            kept.High(Lanes{folds.hi[0][k], folds.hi[1][k], folds.hi[2][k], 0.f});
        }
}

// A loose fold of the kept side's vertices (MarkSides) holds for the final
// list when every extreme is reached by a vertex that a triangle uses: every
// such vertex on the kept side ends in the final list, as a corner of a kept
// triangle or of a split one's pieces. The first kept vertex with each of the
// six extremes gets a mark in its flags (bits 2 to 7); the sorting of the
// triangles then sees whether all six marks are used.
constexpr unsigned kExtremeMarks = 0xfcu;

void MarkExtremes(const Vector3* positions, std::size_t count, std::uint8_t* flags, const LooseFold& kept) {
    const float extremes[6] = {kept.lo[0], kept.lo[1], kept.lo[2], kept.hi[0], kept.hi[1], kept.hi[2]};
    unsigned missing = 0x3fu;
    auto mark = [&](std::size_t v) {
        if (!(flags[v] & 1u)) return;
        const float coordinates[6] = {positions[v].x, positions[v].y, positions[v].z,
                                      positions[v].x, positions[v].y, positions[v].z};
        for (unsigned e = 0; e < 6; ++e)
            if ((missing >> e & 1u) && coordinates[e] == extremes[e]) {
                flags[v] = static_cast<std::uint8_t>(flags[v] | 4u << e);
                missing &= ~(1u << e);
            }
    };
    const Lanes lx = Lanes{} + extremes[0], ly = Lanes{} + extremes[1], lz = Lanes{} + extremes[2];
    const Lanes hx = Lanes{} + extremes[3], hy = Lanes{} + extremes[4], hz = Lanes{} + extremes[5];
    const std::size_t wide = count / 4 * 4;
    for (std::size_t v = 0; v < wide && missing; v += 4) {
        const FourPositions p(positions + v);
        const Masks hit = (p.x == lx) | (p.y == ly) | (p.z == lz) | (p.x == hx) | (p.y == hy) | (p.z == hz);
        if (hit[0] | hit[1] | hit[2] | hit[3])
            for (std::size_t k = 0; k < 4; ++k) mark(v + k);
    }
    for (std::size_t v = wide; v < count && missing; ++v) mark(v);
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
WIDE_STORES void FillKept(FinalLists lists, const Mesh& source, bool runs, CornerRun run0, CornerRun run1,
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
        CopyRuns(positions, normals, uvs, outPositions, outNormals, outUvs, runFold);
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

    // One flag byte per vertex: bit 0 its side, bit 1 whether it occurs in
    // submesh 1 (the membership test of a triangle reads its first corner).
    // One byte more, written in place of any index of submesh 1 out of range;
    // every index is checked before a triangle reads a flag by it, and a
    // broken mesh is turned away before anything observable has changed.
    // Locals throughout: byte stores may alias anything, class-level state too.
    const Plane plane = blade;
    const Vector3* positions = source.Positions().data();
    const std::size_t vertexCount = source.Positions().size();
    const unsigned limit = static_cast<unsigned>(vertexCount);
    if (_vertexFlags.size() < vertexCount + 1) _vertexFlags.resize(vertexCount + 1);
    std::uint8_t* flags = _vertexFlags.data();
    // A mesh whose first triangle is three consecutive vertices is taken for
    // one that shares none (sorted in runs, below); the others share many, and
    // the bounding box is then folded over their kept side's vertices.
    const std::vector<int>& list0 = source.Submesh(0);
    const std::vector<int>& list1 = source.Submesh(1);
    const std::vector<int>& leading = list0.empty() ? list1 : list0;
    const bool unshared = leading.size() >= 3 && static_cast<unsigned>(leading[1]) == static_cast<unsigned>(leading[0]) + 1u &&
                          static_cast<unsigned>(leading[2]) == static_cast<unsigned>(leading[0]) + 2u;
    LooseFold keptSide;
    if (unshared) {
        MarkSides<false>(plane.normal, plane.distance, positions, vertexCount, flags, keptSide);
    } else {
        MarkSides<true>(plane.normal, plane.distance, positions, vertexCount, flags, keptSide);
        MarkExtremes(positions, vertexCount, flags, keptSide);
    }
    flags[vertexCount] = 0;
    unsigned outOfRange = 0;
    for (int index : source.Submesh(1)) {
        const unsigned u = static_cast<unsigned>(index);
        outOfRange |= u >= limit;
        flags[std::min(u, limit)] |= 2;
    }
    if (outOfRange || !IndicesBelow(list0, limit)) return nullptr;

    // Submesh 0's triangles, then submesh 1's: the mesh's full triangle list.
    // The kept whole triangles are listed per final submesh and the split
    // triangles in order; the final lists are filled from those: whole
    // triangles of final submesh 0, of submesh 1, the pieces of split
    // triangles of submesh 0, of submesh 1, then the caps. A mesh whose
    // triangles are three consecutive vertices each (every mesh this cutter
    // made) has its kept triangles listed as runs of vertices, copied whole.
    const std::size_t cornerCount = list0.size() + list1.size();
    if (_keptCorners[0].size() < cornerCount) {
        _keptCorners[0].resize(cornerCount);
        _keptCorners[1].resize(cornerCount);
    }
    if (_splitCorners.size() < cornerCount / 3) _splitCorners.resize(cornerCount / 3);
    int* const kept0 = _keptCorners[0].data();
    int* const kept1 = _keptCorners[1].data();
    const int** const splitBegin = _splitCorners.data();
    RunSorting runs(splitBegin);
    bool asRuns = unshared;
    if (asRuns) {
        asRuns = list1.empty() ? SortRuns<Route::ToFirst>(list0, flags, runs)
                               : SortRuns<Route::ByFlag>(list0, flags, runs) && SortRuns<Route::ToSecond>(list1, flags, runs);
        runs.Close();
    }
    CornerSorting corners{{kept0, kept1}, splitBegin, 0};
    if (!asRuns) {
        if (list1.empty()) {
            SortCorners<Route::ToFirst>(list0, flags, corners);
        } else {
            SortCorners<Route::ByFlag>(list0, flags, corners);
            SortCorners<Route::ToSecond>(list1, flags, corners);
        }
    }
    const int** const splitAt = asRuns ? runs.splitAt : corners.splitAt;
    const bool keptSideHolds = !unshared && (corners.seen & kExtremeMarks) == kExtremeMarks;

    const std::vector<std::shared_ptr<platform::Material>> materials = renderer->sharedMaterials;

    const std::size_t splitAll = static_cast<std::size_t>(splitAt - splitBegin);
    std::size_t split1 = 0;
    for (const int* const* at = splitBegin; at != splitAt; ++at) split1 += (flags[(*at)[0]] >> 1) & 1u;
    const std::size_t whole0 = asRuns ? runs.whole[0] : static_cast<std::size_t>(corners.at[0] - kept0);
    const std::size_t whole1 = asRuns ? runs.whole[1] : static_cast<std::size_t>(corners.at[1] - kept1);
    const std::size_t pieces0 = 6 * (splitAll - split1), pieces1 = 6 * split1;
    const std::size_t uncut = whole0 + whole1, uncapped = uncut + pieces0 + pieces1;
    // Caps of ordinary cuts take a little over three corners per cut point;
    // room for twice that, so that they rarely make the lists regrow.
    const std::size_t room = uncapped + 12 * splitAll;
    const CornerRun run0{kept0, corners.at[0]}, run1{kept1, corners.at[1]};
    LooseFold runFold;
    FillKept({leftFinalVertices, leftFinalNormals, leftFinalUvs}, source, asRuns, run0, run1, uncut, uncapped, room,
             runFold);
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

    const LooseFold* wholeFold = asRuns ? &runFold : keptSideHolds ? &keptSide : nullptr;
    const platform::Bounds bounds = CutBounds(leftFinalVertices.data(), leftFinalVertices.size(), uncut, wholeFold);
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

bool MeshCut::CheckVictim(const Mesh& mesh) {
    const std::size_t vertexCount = mesh.Positions().size();
    if (mesh.Normals().size() != vertexCount || mesh.Uvs().size() != vertexCount) return false;
    if (vertexCount > static_cast<std::size_t>(INT_MAX)) return false;
    return mesh.Submesh(0).size() % 3 == 0 && mesh.Submesh(1).size() % 3 == 0;
}
