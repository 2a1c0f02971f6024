// The pieces of the split triangles: each triangle the blade crosses leaves
// two triangles on the kept side, between its kept corners and the two
// points where the blade crosses its edges. The arithmetic is the plain
// cutter's, operation for operation (see mesh_cut.cpp's header), done for
// four split triangles at a time: lane k of every value below is what the
// plain cutter computes for the batch's k-th triangle, by the same
// operations on the same operands in the same order. Square roots and
// divisions are exact in lanes as they are alone, and where the plain cutter
// branches, the lanes compute both ways and keep, bit for bit, the value
// the branch would have taken. Corners come in and pieces go out as rows
// of four floats turned into lanes and back by shuffles, which move bits
// and compute nothing. Infinite and overflowing coordinates give the plain
// cutter's bits (the differential test has such stones); of a NaN already
// in the mesh the payload may differ, as which of two NaN operands a sum or
// a product passes on is the compiler's choice, in the plain cutter too.
#include "meshcut/mesh_cut.h"

#include <cmath>
#include <cstring>

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace {

typedef float Lanes __attribute__((vector_size(16)));
typedef std::int32_t LaneMask __attribute__((vector_size(16)));

constexpr int kLanes = 4;

Lanes Splat(float v) { return Lanes{v, v, v, v}; }

LaneMask Bits(Lanes v) { return reinterpret_cast<LaneMask>(v); }
Lanes Floats(LaneMask m) { return reinterpret_cast<Lanes>(m); }

// `value` where `where` is set, +0 elsewhere.
Lanes Keep(LaneMask where, Lanes value) { return Floats(where & Bits(value)); }

// `value` where `where` is set, `otherwise` elsewhere.
Lanes Pick(LaneMask where, Lanes value, Lanes otherwise) {
    return Floats((where & Bits(value)) | (~where & Bits(otherwise)));
}

// A lane-by-lane square root, which the compiler makes one instruction of
// when errno need not be set (this file is built that way).
Lanes SquareRoot(Lanes v) { return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])}; }

struct LaneVector {
    Lanes x, y, z;
};

// Vector3::Length.
Lanes Length(const LaneVector& v) { return SquareRoot(v.x * v.x + v.y * v.y + v.z * v.z); }

// Vector3::Normalized, given the vector's length.
LaneVector Normalized(const LaneVector& v, Lanes length) {
    const LaneMask longer = length > Splat(platform::kNormalizeEpsilon);
    return {Keep(longer, v.x / length), Keep(longer, v.y / length), Keep(longer, v.z / length)};
}

// Clamp01.
Lanes Clamped(Lanes t) {
    const Lanes zero = Splat(0.f);
    return Pick(t < zero, zero, Pick(t > Splat(1.f), Splat(1.f), t));
}

// One corner of each of the batch's triangles: position, normal and
// texture coordinates.
struct LaneCorner {
    Lanes value[8];
    LaneVector Point() const { return {value[0], value[1], value[2]}; }
    LaneVector Normal() const { return {value[3], value[4], value[5]}; }
};

// Rows of four floats, one per lane, turned into four lanes of the rows'
// first, second, third and fourth floats.
void Transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
    const Lanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Lanes cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

Lanes Row(const void* from) {
    Lanes row;
    std::memcpy(&row, from, sizeof row);
    return row;
}

// The corners one role picks out of the batch's triangles, each attribute
// read as four floats: the rest is the next vertex's or, for the last
// vertex, the padding of a copy of it.
struct RoleRows {
    const float* position[kLanes];
    const float* normal[kLanes];
    const float* uv[kLanes];
};

[[gnu::always_inline]] inline LaneCorner Gather(const RoleRows& rows) {
    Lanes p0 = Row(rows.position[0]), p1 = Row(rows.position[1]), p2 = Row(rows.position[2]),
          p3 = Row(rows.position[3]);
    Transpose(p0, p1, p2, p3);
    Lanes n0 = Row(rows.normal[0]), n1 = Row(rows.normal[1]), n2 = Row(rows.normal[2]), n3 = Row(rows.normal[3]);
    Transpose(n0, n1, n2, n3);
    const Lanes uv01 = __builtin_shufflevector(Row(rows.uv[0]), Row(rows.uv[1]), 0, 4, 1, 5);
    const Lanes uv23 = __builtin_shufflevector(Row(rows.uv[2]), Row(rows.uv[3]), 0, 4, 1, 5);
    return {{p0, p1, p2, n0, n1, n2, __builtin_shufflevector(uv01, uv23, 0, 1, 4, 5),
             __builtin_shufflevector(uv01, uv23, 2, 3, 6, 7)}};
}

// Lanes of `count` consecutive floats of each lane's row, written out as
// the rows (lane k's at to[k]).
template <int count>
[[gnu::always_inline]] inline void Scatter(Lanes (&slots)[count], float* const (&to)[kLanes]) {
    int s = 0;
    for (; s + 4 <= count; s += 4) {
        Lanes a = slots[s], b = slots[s + 1], c = slots[s + 2], d = slots[s + 3];
        Transpose(a, b, c, d);
        std::memcpy(to[0] + s, &a, sizeof a);
        std::memcpy(to[1] + s, &b, sizeof b);
        std::memcpy(to[2] + s, &c, sizeof c);
        std::memcpy(to[3] + s, &d, sizeof d);
    }
    if constexpr (count % 4 == 2) {
        const Lanes low = __builtin_shufflevector(slots[s], slots[s + 1], 0, 4, 1, 5);
        const Lanes high = __builtin_shufflevector(slots[s], slots[s + 1], 2, 6, 3, 7);
        const Lanes lowBack = __builtin_shufflevector(low, low, 2, 3, 2, 3);
        const Lanes highBack = __builtin_shufflevector(high, high, 2, 3, 2, 3);
        std::memcpy(to[0] + s, &low, 2 * sizeof(float));
        std::memcpy(to[1] + s, &lowBack, 2 * sizeof(float));
        std::memcpy(to[2] + s, &high, 2 * sizeof(float));
        std::memcpy(to[3] + s, &highBack, 2 * sizeof(float));
    } else {
        static_assert(count % 4 == 0);
    }
}

// MeshCut::Crossing and Plane::Raycast: where the blade crosses the edge
// from a kept corner to a cut-away one, and the attributes lerped there.
[[gnu::always_inline]] inline LaneCorner Crossing(const LaneCorner& left, const LaneCorner& right, const LaneVector& blade, Lanes bladeDistance) {
    const LaneVector edge{right.value[0] - left.value[0], right.value[1] - left.value[1],
                          right.value[2] - left.value[2]};
    const Lanes length = Length(edge);
    const LaneVector direction = Normalized(edge, length);
    const Lanes along = direction.x * blade.x + direction.y * blade.y + direction.z * blade.z;
    const Lanes toPlane =
        -(left.value[0] * blade.x + left.value[1] * blade.y + left.value[2] * blade.z) - bladeDistance;
    const Lanes distance = Keep(~(along == Splat(0.f)), toPlane / along);
    const Lanes t = Clamped(distance / length);
    LaneCorner cut;
    for (int c = 0; c < 8; ++c) cut.value[c] = left.value[c] + (right.value[c] - left.value[c]) * t;
    return cut;
}

// Set in the lanes whose piece (corners at `a`, `b`, `c`) must be wound the
// other way round: its first two edges' cross product disagrees with
// `faceNormal`.
[[gnu::always_inline]] inline LaneMask Reversed(const LaneVector& a, const LaneVector& b, const LaneVector& c, const LaneVector& faceNormal) {
    const LaneVector ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const LaneVector ac{c.x - a.x, c.y - a.y, c.z - a.z};
    const LaneVector u = Normalized(ab, Length(ab));
    const LaneVector v = Normalized(ac, Length(ac));
    const LaneVector cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const Lanes dot = cross.x * faceNormal.x + cross.y * faceNormal.y + cross.z * faceNormal.z;
    return dot < Splat(0.f);
}

// A piece's first and last corner swap places where `reversed` is set.
void Order(LaneMask reversed, Lanes& first, Lanes& last) {
    const LaneMask swap = (Bits(first) ^ Bits(last)) & reversed;
    first = Floats(Bits(first) ^ swap);
    last = Floats(Bits(last) ^ swap);
}

// Which corners of a split triangle are its kept side's first and last and
// its cut-away side's first and last, by the triangle's sides (bit c set
// when corner c is kept; never all or none).
struct Roles {
    std::uint8_t corner[4];
};
constexpr Roles kRoles[8] = {{{0, 0, 0, 0}}, {{0, 0, 1, 2}}, {{1, 1, 0, 2}}, {{0, 1, 2, 2}},
                             {{2, 2, 0, 1}}, {{0, 2, 1, 1}}, {{1, 2, 0, 0}}, {{0, 0, 0, 0}}};

// Where the lanes past the last triangle write their pieces, never read.
struct Spill {
    float positions[18], normals[18], uvs[12], made[6];
};

// Where the lanes' pieces and cut points go, a row per lane.
struct LaneTargets {
    float* positions[kLanes];
    float* normals[kLanes];
    float* uvs[kLanes];
    float* made[kLanes];
};

// Cuts the four lanes' triangles, their corners' rows given by role, and
// writes their cut points and pieces.
[[gnu::always_inline]] inline void CutLanes(const RoleRows (&roles)[4], const LaneTargets& to,
                                            const LaneVector& bladeNormal, Lanes bladeDistance) {
    // The kept side's first and last corner, and where the blade crosses
    // the edges from them to the cut-away side's first and last.
    const LaneCorner left1 = Gather(roles[0]), left2 = Gather(roles[1]);
    const LaneCorner cut1 = Crossing(left1, Gather(roles[2]), bladeNormal, bladeDistance);
    const LaneCorner cut2 = Crossing(left2, Gather(roles[3]), bladeNormal, bladeDistance);
    // The pieces {left1, cut1, cut2} and {left1, left2, cut2}, wound by
    // the normals of cut1 and cut2.
    const LaneMask reversed1 = Reversed(left1.Point(), cut1.Point(), cut2.Point(), cut1.Normal());
    const LaneMask reversed2 = Reversed(left1.Point(), left2.Point(), cut2.Point(), cut2.Normal());

    Lanes madeSlots[6] = {cut1.value[0], cut1.value[1], cut1.value[2], cut2.value[0], cut2.value[1], cut2.value[2]};
    Scatter(madeSlots, to.made);
    // The six corners of the two pieces, `width` floats of an attribute
    // each, starting at float `from` of a corner.
    auto pieceSlots = [&](Lanes* slots, int from, int width) {
        for (int c = 0; c < width; ++c) {
            Lanes first1 = left1.value[from + c], last1 = cut2.value[from + c];
            Lanes first2 = first1, last2 = last1;
            Order(reversed1, first1, last1);
            Order(reversed2, first2, last2);
            slots[c] = first1;
            slots[width + c] = cut1.value[from + c];
            slots[2 * width + c] = last1;
            slots[3 * width + c] = first2;
            slots[4 * width + c] = left2.value[from + c];
            slots[5 * width + c] = last2;
        }
    };
    Lanes positionSlots[18];
    pieceSlots(positionSlots, 0, 3);
    Scatter(positionSlots, to.positions);
    Lanes normalSlots[18];
    pieceSlots(normalSlots, 3, 3);
    Scatter(normalSlots, to.normals);
    Lanes uvSlots[12];
    pieceSlots(uvSlots, 6, 2);
    Scatter(uvSlots, to.uvs);
}

}  // namespace

void MeshCut::CutPieces(const Mesh& source, const std::uint8_t* flags, const int* const* splitBegin,
                        const int* const* splitEnd, PieceCursor (&pieces)[2]) {
    // Before any list is read: a mesh without vertices has no data to point into.
    const std::size_t splitCount = static_cast<std::size_t>(splitEnd - splitBegin);
    if (splitCount == 0) return;
    const platform::VertexList<Vector3>& positionList = source.Positions();
    const float* positions = &positionList.data()->x;
    const float* normals = &source.Normals().data()->x;
    const float* uvs = &source.Uvs().data()->x;
    const std::size_t lastVertex = positionList.size() - 1;
    float lastPosition[4] = {}, lastNormal[4] = {}, lastUv[4] = {};
    std::memcpy(lastPosition, positions + 3 * lastVertex, 3 * sizeof(float));
    std::memcpy(lastNormal, normals + 3 * lastVertex, 3 * sizeof(float));
    std::memcpy(lastUv, uvs + 2 * lastVertex, 2 * sizeof(float));

    const std::size_t madeAt = createdVertexPoints.size();
    createdVertexPoints.resize(madeAt + 2 * splitCount);
    float* const made = &createdVertexPoints[madeAt].x;
    PieceCursor cursors[2] = {pieces[0], pieces[1]};
    Spill spill;

    const LaneVector bladeNormal{Splat(blade.normal.x), Splat(blade.normal.y), Splat(blade.normal.z)};
    const Lanes bladeDistance = Splat(blade.distance);

    for (const int* const* at = splitBegin; at < splitEnd; at += kLanes) {
        const std::ptrdiff_t remaining = splitEnd - at;
        RoleRows roles[4];
        LaneTargets to;
        for (int k = 0; k < kLanes; ++k) {
            // Lanes past the last triangle repeat it and write to the spill.
            const bool real = k < remaining;
            const int* corners = at[real ? k : remaining - 1];
            const unsigned f1 = flags[corners[0]], f2 = flags[corners[1]], f3 = flags[corners[2]];
            const Roles picked = kRoles[(f1 & 1u) | (f2 & 1u) << 1 | (f3 & 1u) << 2];
            for (int r = 0; r < 4; ++r) {
                const std::size_t v = static_cast<std::size_t>(corners[picked.corner[r]]);
                const bool last = v == lastVertex;
                roles[r].position[k] = last ? lastPosition : positions + 3 * v;
                roles[r].normal[k] = last ? lastNormal : normals + 3 * v;
                roles[r].uv[k] = last ? lastUv : uvs + 2 * v;
            }
            PieceCursor& cursor = cursors[(f1 >> 1) & 1u];
            to.positions[k] = real ? &cursor.positions->x : spill.positions;
            to.normals[k] = real ? &cursor.normals->x : spill.normals;
            to.uvs[k] = real ? &cursor.uvs->x : spill.uvs;
            to.made[k] = real ? made + 6 * static_cast<std::size_t>(at - splitBegin + k) : spill.made;
            if (real) {
                cursor.positions += 6;
                cursor.normals += 6;
                cursor.uvs += 6;
            }
        }

        CutLanes(roles, to, bladeNormal, bladeDistance);
    }
    pieces[0] = cursors[0];
    pieces[1] = cursors[1];
}
