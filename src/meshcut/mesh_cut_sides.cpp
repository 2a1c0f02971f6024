// The cutter's vertex pass: every vertex's side of the blade, four at a time,
// its membership in submesh 1 and the check of every index against the
// vertex count; on a mesh that shares vertices, the loose fold of the kept
// side that the bounding box can come from (see mesh_cut.cpp's header).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "meshcut/mesh_cut_detail.h"
#include "meshcut/mesh_cut_passes.h"

using platform::Mesh;
using platform::Vector3;

namespace mesh_cut_detail {
namespace {

// True when every index of `list` is below `limit` (a negative one is not).
WIDE_STORES bool IndicesBelow(const std::vector<int>& list, unsigned limit) {
    unsigned beyond = 0;
    for (int index : list) beyond |= static_cast<unsigned>(index) >= limit;
    return beyond == 0;
}

typedef int Masks __attribute__((vector_size(16)));

// Bit 0 of every vertex's flag byte: its side of the blade, four vertices at
// a time with the very operations of Plane::GetSide in the same order. With
// `foldKept`, the kept side's vertices are loosely folded too (`kept`).
template <bool foldKept>
void MarkSides(Vector3 normal, float distance, float onPlane, const Vector3* positions, std::size_t count,
               std::uint8_t* flags, LooseFold& kept) {
    const Lanes inf{INFINITY, INFINITY, INFINITY, INFINITY};
    const Lanes nx = Lanes{} + normal.x, ny = Lanes{} + normal.y, nz = Lanes{} + normal.z, d = Lanes{} + distance;
    const Lanes band = Lanes{} + onPlane;
    ThreeFolds folds;  // x, y, z
    const std::size_t wide = count / 4 * 4;
    for (std::size_t v = 0; v < wide; v += 4) {
        const FourPositions p(positions + v);
        const Masks side = nx * p.x + ny * p.y + nz * p.z + d > band;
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
        const bool side = Vector3::Dot(normal, positions[v]) + distance > onPlane;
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
// triangles then sees whether all six marks are used (kExtremeMarks).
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

}  // namespace

bool LooksUnshared(const Mesh& source) {
    const std::vector<int>& list0 = source.Submesh(0);
    const std::vector<int>& leading = list0.empty() ? source.Submesh(1) : list0;
    return leading.size() >= 3 && static_cast<unsigned>(leading[1]) == static_cast<unsigned>(leading[0]) + 1u &&
           static_cast<unsigned>(leading[2]) == static_cast<unsigned>(leading[0]) + 2u;
}

// Locals throughout: byte stores may alias anything, class-level state too.
bool MarkVertices(const Mesh& source, Vector3 normal, float distance, float onPlane, bool unshared,
                  std::uint8_t* flags, LooseFold& keptSide) {
    const Vector3* positions = source.Positions().data();
    const std::size_t vertexCount = source.Positions().size();
    const unsigned limit = static_cast<unsigned>(vertexCount);
    if (unshared) {
        MarkSides<false>(normal, distance, onPlane, positions, vertexCount, flags, keptSide);
    } else {
        MarkSides<true>(normal, distance, onPlane, positions, vertexCount, flags, keptSide);
        MarkExtremes(positions, vertexCount, flags, keptSide);
    }
    flags[vertexCount] = 0;
    unsigned outOfRange = 0;
    for (int index : source.Submesh(1)) {
        const unsigned u = static_cast<unsigned>(index);
        outOfRange |= u >= limit;
        flags[std::min(u, limit)] |= 2;
    }
    return !outOfRange && IndicesBelow(source.Submesh(0), limit);
}

}  // namespace mesh_cut_detail
