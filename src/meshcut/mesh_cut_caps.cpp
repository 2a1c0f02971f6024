// The caps of a cut: the cut points chained into outlines, each outline
// closed by a fan of triangles in submesh 1. Instead of scanning every
// segment, the chaining groups the cut points by exact value and links the
// groups that lie within the "same point" tolerance of each other (found
// through a grid of cells, once per value), so a step reads only its last
// point's candidates, with the results of the plain scan (see mesh_cut.cpp's
// header).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "meshcut/mesh_cut.h"
#include "meshcut/mesh_cut_detail.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;
using mesh_cut_detail::FourPositions;

namespace {

constexpr float kSamePointSquared = 9.99999944e-11f;

bool SamePoint(Vector3 a, Vector3 b) { return (a - b).SquaredLength() < kSamePointSquared; }

bool IsFinite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Cells of 1/1024 (about 1e-3), a hundred times the tolerance, so that a
// point rarely lies near enough to a cell's side to match one in the next
// cell; only such points look beyond their own cell. From 8192 on, floats lie
// further apart than the tolerance, so only equal coordinates can match there
// and the coordinate's bits are the cell (infinities too). Two cells whose
// hashes agree share one list of groups: every candidate is checked exactly.
constexpr float kCellsPerUnit = 1024.f;
constexpr float kFineLimit = 8192.f;
// Points that are the same point lie less than 1.0001e-5 apart on every axis
// (the squared distance bounds each axis' square): 0.0103 of a cell.
constexpr float kSideMargin = 1.f / 64.f;

typedef float CapLanes __attribute__((vector_size(16)));
typedef std::int32_t CapInts __attribute__((vector_size(16)));

// A point's cell, three axes at once, and per axis -1 in `low` (`high`) when
// the coordinate lies within the margin of the cell's lower (upper) side.
struct PointCell {
    CapInts cell, low, high;
    explicit PointCell(Vector3 p) {
        const CapLanes v{p.x, p.y, p.z, 0.f};
        CapInts bits;
        std::memcpy(&bits, &v, sizeof bits);
        const CapInts magnitude = bits & 0x7fffffff;
        CapLanes size;
        std::memcpy(&size, &magnitude, sizeof size);
        const CapInts fine = size < kFineLimit;
        // Below 2^23 every whole number on the way is exact; the other lanes
        // are converted as zeros.
        const CapLanes s = fine ? v * kCellsPerUnit : CapLanes{};
        const CapInts truncated = __builtin_convertvector(s, CapInts);
        const CapInts floored = truncated + (s < __builtin_convertvector(truncated, CapLanes));
        const CapLanes within = s - __builtin_convertvector(floored, CapLanes);
        cell = fine ? floored : bits;
        low = fine & (within < kSideMargin);
        high = fine & (within > 1.f - kSideMargin);
    }
    bool NearASide() const {
        const CapInts any = low | high;
        return (any[0] | any[1] | any[2]) != 0;
    }
};

// Lane by lane, each as Vector3::Length takes it.
CapLanes Roots(CapLanes v) { return CapLanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])}; }

std::uint64_t CellHash(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::uint64_t h = std::uint64_t{x} * 0x9E3779B97F4A7C15ull + y * 0xC2B2AE3D27D4EB4Full + z * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// Room for every point in a cell of its own, with a third of the slots free.
std::size_t TableSize(std::size_t points) {
    std::size_t n = 16;
    while (n < points + points / 2 + 1) n <<= 1;
    return n;
}

}  // namespace

void MeshCut::LinkNearGroups(int a, int b) {
    for (int from : {a, b}) {
        CapGroup& g = _capGroups[static_cast<std::size_t>(from)];
        _nearGroups.push_back(from == a ? b : a);
        _nearNext.push_back(g.firstNear);
        g.firstNear = static_cast<int>(_nearGroups.size()) - 1;
    }
}

void MeshCut::BuildCapIndex() {
    const std::size_t n = createdVertexPoints.size();
    const std::size_t size = TableSize(n);
    if (_capCells.size() < size) _capCells.resize(size);
    if (_capGroups.size() < n) _capGroups.resize(n);
    if (_pointIds.size() < n) _pointIds.resize(n);
    if (_entryNext.size() < n) _entryNext.resize(n);
    _nearGroups.clear();
    _nearNext.clear();
    CapCell* const cells = _capCells.data();
    std::fill(cells, cells + size, CapCell{0, -1});
    CapGroup* const groups = _capGroups.data();
    int* const ids = _pointIds.data();
    int* const next = _entryNext.data();
    const Vector3* const points = createdVertexPoints.data();
    const std::size_t mask = size - 1;

    auto find = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z, bool insert) -> CapCell* {
        const std::uint64_t h = CellHash(x, y, z);
        const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
        for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
            CapCell& c = cells[slot];
            if (c.firstGroup < 0) {
                if (!insert) return nullptr;
                c.tag = tag;
                return &c;
            }
            if (c.tag == tag) return &c;
        }
    };

    for (std::size_t j = 0; j < n; ++j) {
        const Vector3 p = points[j];
        if (p.x != p.x || p.y != p.y || p.z != p.z) {  // NaN equals nothing, so it is never placed
            ids[j] = -1;
            continue;
        }
        const PointCell at(p);
        const std::uint32_t cx = static_cast<std::uint32_t>(at.cell[0]), cy = static_cast<std::uint32_t>(at.cell[1]),
                            cz = static_cast<std::uint32_t>(at.cell[2]);
        CapCell* cell = find(cx, cy, cz, true);
        int g = cell->firstGroup;
        while (g >= 0 && !(groups[g].value == p)) g = groups[g].nextInCell;
        if (g >= 0) {
            ids[j] = g;
            next[j] = groups[g].firstMember;
            groups[g].firstMember = static_cast<int>(j);
            continue;
        }
        // A new value: linked with the groups within the tolerance that came
        // before it; those after it link with it when they come.
        g = static_cast<int>(j);
        ids[j] = g;
        next[j] = -1;
        groups[g] = {p, static_cast<int>(j), cell->firstGroup, -1, 0};
        if (!IsFinite(p)) {
            cell->firstGroup = g;
            continue;
        }
        for (int other = cell->firstGroup; other >= 0; other = groups[other].nextInCell)
            if (SamePoint(groups[other].value, p)) LinkNearGroups(g, other);
        cell->firstGroup = g;
        if (!at.NearASide()) continue;
        // The cells beside it on the sides it is near: -1 or +1 per such axis.
        const CapInts step = at.low - at.high;
        const std::uint32_t xs[2] = {cx, cx + static_cast<std::uint32_t>(step[0])};
        const std::uint32_t ys[2] = {cy, cy + static_cast<std::uint32_t>(step[1])};
        const std::uint32_t zs[2] = {cz, cz + static_cast<std::uint32_t>(step[2])};
        const int xn = step[0] ? 2 : 1, yn = step[1] ? 2 : 1, zn = step[2] ? 2 : 1;
        for (int a = 0; a < xn; ++a)
            for (int b = 0; b < yn; ++b)
                for (int c = 0; c < zn; ++c) {
                    if ((a | b | c) == 0) continue;
                    const CapCell* beside = find(xs[a], ys[b], zs[c], false);
                    if (!beside) continue;
                    for (int other = beside->firstGroup; other >= 0; other = groups[other].nextInCell)
                        if (SamePoint(groups[other].value, p)) LinkNearGroups(g, other);
                }
    }
}

inline bool MeshCut::IsPlaced(int point) {
    const int id = _pointIds[static_cast<std::size_t>(point)];
    return id >= 0 && _capGroups[static_cast<std::size_t>(id)].placed != 0;
}

inline void MeshCut::Place(int point) {
    const int id = _pointIds[static_cast<std::size_t>(point)];
    if (id >= 0) _capGroups[static_cast<std::size_t>(id)].placed = 1;
}

inline void MeshCut::AppendToOutline(int point) {
    capVertpolygon.push_back(createdVertexPoints[static_cast<std::size_t>(point)]);
    Place(point);
}

// The point a pass would extend the outline at after `lastPoint` with (by
// its partner), looking from segment `fromSegment` on; -1 when there is
// none. In `firstOfAll` the one of a pass from the start, which the next pass
// takes when this one ends here. A candidate is the same point as the last
// one and its partner is not placed yet; the pass takes the first segment
// having one, and of a segment having two, the first point. The candidates
// are the points of the last one's group and of the groups near it; a point
// whose partner is placed can never be one again, so it leaves its group when
// met.
inline int MeshCut::NextCandidate(int lastPoint, int fromSegment, int& firstOfAll) {
    firstOfAll = -1;
    if (!IsFinite(createdVertexPoints[static_cast<std::size_t>(lastPoint)])) return -1;  // the same point as nothing
    CapGroup* const groups = _capGroups.data();
    const int* const ids = _pointIds.data();
    int* const next = _entryNext.data();
    const int from = 2 * fromSegment;
    int best = INT_MAX, first = INT_MAX;
    auto scan = [&](int group) {
        int* link = &groups[group].firstMember;
        while (*link >= 0) {
            const int j = *link;
            const int partner = ids[j ^ 1];
            if (partner >= 0 && groups[partner].placed) {
                *link = next[j];
                continue;
            }
            if (j >= from && j < best) best = j;
            if (j < first) first = j;
            link = &next[j];
        }
    };
    const int own = ids[lastPoint];
    scan(own);
    for (int e = groups[own].firstNear; e >= 0; e = _nearNext[static_cast<std::size_t>(e)])
        scan(_nearGroups[static_cast<std::size_t>(e)]);
    firstOfAll = first == INT_MAX ? -1 : first;
    return best == INT_MAX ? -1 : best;
}

void MeshCut::MakeCaps() {
    const int count = static_cast<int>(createdVertexPoints.size());
    if (count == 0) return;
    BuildCapIndex();

    for (int i = 0; i < count; ++i) {
        if (IsPlaced(i)) continue;
        if (i + 1 >= count) continue;  // the last point, reached unplaced, has no partner: skipped
        capVertpolygon.clear();
        AppendToOutline(i);
        AppendToOutline(i + 1);
        int last = i + 1;

        // Passes over the segments in order; a pass resumes after the segment
        // that extended the outline, and a pass that extends nothing ends it.
        // Where a pass ends, the next one (from the start) extends the outline
        // with the first candidate of all, or, there being none, ends it too.
        int from = 0;
        for (;;) {
            int firstOfAll;
            int j = NextCandidate(last, from, firstOfAll);
            if (j < 0) {
                if (firstOfAll < 0) break;
                j = firstOfAll;
            }
            last = j ^ 1;
            AppendToOutline(last);
            from = (j >> 1) + 1;
        }
        FillCap(capVertpolygon);
    }
}

void MeshCut::FillCap(std::vector<Vector3>& vertices) {
    const Vector3 n = blade.normal;
    const std::size_t k = vertices.size();
    Vector3 center = Vector3::Zero();
    for (const Vector3& p : vertices) center += p;
    center = center / static_cast<float>(k);

    const Vector3 upward{n.y, -n.x, n.z};
    const Vector3 left = Vector3::Cross(n, upward);
    const Vector3 down = -n;
    if (_capUvs.size() < k + 1) _capUvs.resize(k + 1);
    Vector2* const uvs = _capUvs.data();
    for (std::size_t i = 0; i < k; ++i) {
        const Vector3 d = vertices[i] - center;
        uvs[i] = {0.5f + Vector3::Dot(d, left), 0.5f + Vector3::Dot(d, upward)};
    }
    uvs[k] = {0.5f, 0.5f};
    vertices.push_back(center);
    const Vector3* const v = vertices.data();

    // The fan's triangles go straight into the final lists; their indices,
    // which just count on, are written with the rest later.
    const std::size_t at = leftFinalVertices.size(), corners = 3 * (k + 1);
    leftFinalVertices.resize(at + corners);
    leftFinalNormals.resize(at + corners);
    leftFinalUvs.resize(at + corners);
    Vector3* outPositions = leftFinalVertices.data() + at;
    Vector3* outNormals = leftFinalNormals.data() + at;
    Vector2* outUvs = leftFinalUvs.data() + at;
    auto put = [&](std::size_t i, std::size_t next, bool facing) {
        const std::size_t a = facing ? i : k, c = facing ? k : i;
        outPositions[0] = v[a];
        outPositions[1] = v[next];
        outPositions[2] = v[c];
        outNormals[0] = outNormals[1] = outNormals[2] = down;
        outUvs[0] = uvs[a];
        outUvs[1] = uvs[next];
        outUvs[2] = uvs[c];
        outPositions += 3;
        outNormals += 3;
        outUvs += 3;
    };
    // Four triangles at a time while their next points follow on without
    // wrapping: the same operations per lane as below. Only the sign test
    // leaves the lanes, so which NaN an operation passes on cannot matter.
    std::size_t i = 0;
    const CapLanes cx = CapLanes{} + center.x, cy = CapLanes{} + center.y, cz = CapLanes{} + center.z;
    const CapLanes nx = CapLanes{} + n.x, ny = CapLanes{} + n.y, nz = CapLanes{} + n.z;
    for (; i + 5 <= k; i += 4) {
        const FourPositions p(v + i), q(v + i + 1);
        const CapLanes ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
        const CapLanes sx = cx - p.x, sy = cy - p.y, sz = cz - p.z;
        const CapLanes el = Roots(ex * ex + ey * ey + ez * ez), sl = Roots(sx * sx + sy * sy + sz * sz);
        const CapInts eLong = el > platform::kNormalizeEpsilon, sLong = sl > platform::kNormalizeEpsilon;
        const CapLanes ax = eLong ? ex / el : CapLanes{}, ay = eLong ? ey / el : CapLanes{}, az = eLong ? ez / el : CapLanes{};
        const CapLanes bx = sLong ? sx / sl : CapLanes{}, by = sLong ? sy / sl : CapLanes{}, bz = sLong ? sz / sl : CapLanes{};
        const CapLanes wx = ay * bz - az * by, wy = az * bx - ax * bz, wz = ax * by - ay * bx;
        const CapInts facing = wx * nx + wy * ny + wz * nz < 0.f;
        for (std::size_t l = 0; l < 4; ++l) put(i + l, i + l + 1, facing[l] != 0);
    }
    for (; i <= k; ++i) {
        std::size_t next = i + 1;  // (i + 1) % k, an outline having two points at least
        if (next >= k) next -= k;
        const Vector3 w = Vector3::Cross((v[next] - v[i]).Normalized(), (center - v[i]).Normalized());
        put(i, next, Vector3::Dot(w, n) < 0.f);
    }
}
