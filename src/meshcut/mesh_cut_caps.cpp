// The caps of a cut: the cut points chained into outlines, each outline
// closed by a fan of triangles in submesh 1. The chaining looks points up in
// a spatial hash for the "same point" tolerance instead of scanning every
// segment, with the results of the plain scan (see mesh_cut.cpp's header).
#include <climits>
#include <cmath>
#include <cstring>

#include "meshcut/mesh_cut.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kSamePointSquared = 9.99999944e-11f;

bool SamePoint(Vector3 a, Vector3 b) { return (a - b).SquaredLength() < kSamePointSquared; }

bool IsFinite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Cells of 1/8192 (about 1.2e-4), ten times the tolerance, so a lookup mostly
// reads one cell. From 2^20 on, floats lie further apart than the tolerance,
// so only equal coordinates can match there and the coordinate's bits are the
// key. A point with a non-finite coordinate is the same point as nothing
// (its differences are inf or NaN), so it never enters the grid.
constexpr double kCellsPerUnit = 8192.0;
constexpr double kReach = 1.5e-5;  // above the largest coordinate gap that still matches
constexpr float kGridLimit = 1048576.f;
constexpr std::int64_t kWideKeyBase = std::int64_t{1} << 40;

std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct CellRange {
    std::int64_t lo, hi;
};

// std::floor for the grid's range (|d| below 2^34, finite), without a call.
std::int64_t Floor(double d) {
    const std::int64_t i = static_cast<std::int64_t>(d);
    return d < static_cast<double>(i) ? i - 1 : i;
}

CellRange CellsNear(float v) {
    if (std::fabs(v) >= kGridLimit) {
        std::int64_t key = kWideKeyBase + Bits(v);
        return {key, key};
    }
    const double d = v;
    return {Floor((d - kReach) * kCellsPerUnit), Floor((d + kReach) * kCellsPerUnit)};
}

std::int64_t CellOf(float v) {
    if (std::fabs(v) >= kGridLimit) return kWideKeyBase + Bits(v);
    return Floor(static_cast<double>(v) * kCellsPerUnit);
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

// Two cells sharing a key would only share a chain: every candidate is still
// checked against the tolerance, so one mixing round is enough.
std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    return Mix(static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full +
               static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull);
}

// Exact equality treats -0 and +0 as equal, so both hash alike.
std::uint64_t ExactKey(Vector3 p) {
    auto b = [](float v) { return static_cast<std::uint64_t>(Bits(v == 0.f ? 0.f : v)); };
    return Mix(Mix(b(p.x) * 0x9E3779B97F4A7C15ull ^ b(p.y)) ^ (b(p.z) << 17));
}

// A cell slot never used; a used cell whose points all left holds -1, so
// that probing goes on past it.
constexpr int kFreeSlot = -2;

std::size_t TableSize(std::size_t entries) {
    std::size_t n = 16;
    while (n < entries * 2) n <<= 1;
    return n;
}

}  // namespace

void MeshCut::BuildCapIndex() {
    const std::size_t n = createdVertexPoints.size();
    const std::size_t size = TableSize(n);

    if (_cellKeys.size() < size) _cellKeys.resize(size);  // read only where a head is set
    _cellHeads.assign(size, kFreeSlot);
    _entryNext.assign(n, -1);
    _exactSlots.assign(size, -1);
    _pointIds.assign(n, -1);
    _placedIds.assign(n, 0);
    const std::size_t mask = size - 1;

    for (std::size_t j = 0; j < n; ++j) {
        const Vector3 p = createdVertexPoints[j];
        if (p.x != p.x || p.y != p.y || p.z != p.z) continue;  // NaN equals nothing, so it is never placed
        std::size_t slot = ExactKey(p) & mask;
        while (_exactSlots[slot] >= 0 && !(createdVertexPoints[static_cast<std::size_t>(_exactSlots[slot])] == p))
            slot = (slot + 1) & mask;
        if (_exactSlots[slot] < 0) _exactSlots[slot] = static_cast<int>(j);
        _pointIds[j] = _exactSlots[slot];

        if (!IsFinite(p)) continue;
        const std::uint64_t key = CellKey(CellOf(p.x), CellOf(p.y), CellOf(p.z));
        slot = key & mask;
        while (_cellHeads[slot] != kFreeSlot && _cellKeys[slot] != key) slot = (slot + 1) & mask;
        if (_cellHeads[slot] == kFreeSlot) _cellHeads[slot] = -1;
        _cellKeys[slot] = key;
        _entryNext[j] = _cellHeads[slot];
        _cellHeads[slot] = static_cast<int>(j);
    }
}

bool MeshCut::IsPlaced(int point) {
    const int id = _pointIds[static_cast<std::size_t>(point)];
    return id >= 0 && _placedIds[static_cast<std::size_t>(id)] != 0;
}

void MeshCut::Place(int point) {
    const int id = _pointIds[static_cast<std::size_t>(point)];
    if (id >= 0) _placedIds[static_cast<std::size_t>(id)] = 1;
}

void MeshCut::AppendToOutline(int point) {
    capVertpolygon.push_back(createdVertexPoints[static_cast<std::size_t>(point)]);
    Place(point);
}

// The first segment at or after `fromSegment` that a pass would extend the
// outline with, its last point being `lastPoint`; -1 when there is none. A
// cut point whose partner in its segment is placed can never extend an
// outline again, so it leaves the grid when met.
int MeshCut::NextSegment(int lastPoint, int fromSegment) {
    const Vector3 last = createdVertexPoints[static_cast<std::size_t>(lastPoint)];
    if (!IsFinite(last)) return -1;
    const CellRange rx = CellsNear(last.x), ry = CellsNear(last.y), rz = CellsNear(last.z);
    const std::size_t mask = _cellHeads.size() - 1;
    int best = INT_MAX;
    for (std::int64_t cx = rx.lo; cx <= rx.hi; ++cx)
        for (std::int64_t cy = ry.lo; cy <= ry.hi; ++cy)
            for (std::int64_t cz = rz.lo; cz <= rz.hi; ++cz) {
                const std::uint64_t key = CellKey(cx, cy, cz);
                std::size_t slot = key & mask;
                while (_cellHeads[slot] != kFreeSlot && _cellKeys[slot] != key) slot = (slot + 1) & mask;
                if (_cellHeads[slot] == kFreeSlot) continue;
                int* link = &_cellHeads[slot];
                while (*link >= 0) {
                    const int j = *link;
                    if (IsPlaced(j ^ 1)) {
                        *link = _entryNext[static_cast<std::size_t>(j)];
                        continue;
                    }
                    const int k = j >> 1;
                    if (k >= fromSegment && k < best && SamePoint(createdVertexPoints[static_cast<std::size_t>(j)], last))
                        best = k;
                    link = &_entryNext[static_cast<std::size_t>(j)];
                }
            }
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
        int from = 0;
        bool grewThisPass = false;
        for (;;) {
            const int k = NextSegment(last, from);
            if (k < 0) {
                if (!grewThisPass) break;
                grewThisPass = false;
                from = 0;
                continue;
            }
            const int first = 2 * k, second = 2 * k + 1;
            const Vector3 lastPoint = createdVertexPoints[static_cast<std::size_t>(last)];
            last = SamePoint(createdVertexPoints[static_cast<std::size_t>(first)], lastPoint) && !IsPlaced(second)
                       ? second
                       : first;
            AppendToOutline(last);
            grewThisPass = true;
            from = k + 1;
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
    _capUvs.clear();
    _capNormals.clear();
    for (const Vector3& p : vertices) {
        const Vector3 d = p - center;
        _capUvs.push_back({0.5f + Vector3::Dot(d, left), 0.5f + Vector3::Dot(d, upward)});
        _capNormals.push_back(-n);
    }
    vertices.push_back(center);
    _capUvs.push_back({0.5f, 0.5f});
    _capNormals.push_back(-n);

    _capTriangles.clear();
    for (std::size_t i = 0; i <= k; ++i) {
        std::size_t next = i + 1;  // (i + 1) % k, an outline having two points at least
        if (next >= k) next -= k;
        const Vector3 w = Vector3::Cross((vertices[next] - vertices[i]).Normalized(), (center - vertices[i]).Normalized());
        const int a = static_cast<int>(i), b = static_cast<int>(next), c = static_cast<int>(k);
        if (Vector3::Dot(w, n) < 0.f) {
            _capTriangles.insert(_capTriangles.end(), {a, b, c});
        } else {
            _capTriangles.insert(_capTriangles.end(), {c, b, a});
        }
    }

    // Their indices, which just count on, are written with the rest later.
    for (int corner : _capTriangles) {
        const std::size_t c = static_cast<std::size_t>(corner);
        leftFinalVertices.push_back(vertices[c]);
        leftFinalNormals.push_back(_capNormals[c]);
        leftFinalUvs.push_back(_capUvs[c]);
    }
}
