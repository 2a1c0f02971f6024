// The plane cutter and its cap filling. The results (which triangles are
// kept, the order of every list, windings, caps) follow the plain algorithms
// exactly; only the lookups are faster: submesh membership through a mark per
// vertex, and outline chaining through a spatial hash of the cut points.
// It does not weld, simplify or normalize anything it emits.
#include "meshcut/mesh_cut.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <iterator>

#include "platform/mesh_renderer.h"

using platform::Mesh;
using platform::SceneObject;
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

CellRange CellsNear(float v) {
    if (std::fabs(v) >= kGridLimit) {
        std::int64_t key = kWideKeyBase + Bits(v);
        return {key, key};
    }
    const double d = v;
    return {static_cast<std::int64_t>(std::floor((d - kReach) * kCellsPerUnit)),
            static_cast<std::int64_t>(std::floor((d + kReach) * kCellsPerUnit))};
}

std::int64_t CellOf(float v) {
    if (std::fabs(v) >= kGridLimit) return kWideKeyBase + Bits(v);
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) * kCellsPerUnit));
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = Mix(static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull);
    h = Mix(h ^ (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full));
    return Mix(h ^ (static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull));
}

// Exact equality treats -0 and +0 as equal, so both hash alike.
std::uint64_t ExactKey(Vector3 p) {
    auto b = [](float v) { return static_cast<std::uint64_t>(Bits(v == 0.f ? 0.f : v)); };
    return Mix(Mix(b(p.x) * 0x9E3779B97F4A7C15ull ^ b(p.y)) ^ (b(p.z) << 17));
}

// A cell slot never used; a used cell whose points all left holds -1, so
// that probing goes on past it.
constexpr int kFreeSlot = -2;

// Reads source[i] for the indices it walks over. Random access, so that a
// vector inserting a range of them sizes itself once and copies in a tight loop.
template <class T>
class GatherIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    GatherIterator(const T* source, const int* at) : source_(source), at_(at) {}
    reference operator*() const { return source_[*at_]; }
    reference operator[](difference_type n) const { return source_[at_[n]]; }
    GatherIterator& operator++() { ++at_; return *this; }
    GatherIterator operator++(int) { GatherIterator old = *this; ++at_; return old; }
    GatherIterator& operator--() { --at_; return *this; }
    GatherIterator operator--(int) { GatherIterator old = *this; --at_; return old; }
    GatherIterator& operator+=(difference_type n) { at_ += n; return *this; }
    GatherIterator& operator-=(difference_type n) { at_ -= n; return *this; }
    GatherIterator operator+(difference_type n) const { return {source_, at_ + n}; }
    GatherIterator operator-(difference_type n) const { return {source_, at_ - n}; }
    difference_type operator-(const GatherIterator& o) const { return at_ - o.at_; }
    bool operator==(const GatherIterator& o) const { return at_ == o.at_; }
    bool operator!=(const GatherIterator& o) const { return at_ != o.at_; }
    bool operator<(const GatherIterator& o) const { return at_ < o.at_; }

private:
    const T* source_;
    const int* at_;
};

// Appends source[i] for every i of `indices`.
template <class T>
void AppendGathered(std::vector<T>& out, const T* source, const std::vector<int>& indices) {
    const int* first = indices.data();
    out.insert(out.end(), GatherIterator<T>(source, first), GatherIterator<T>(source, first + indices.size()));
}

// Appends first, first + 1, ... (count numbers).
void AppendNumbered(std::vector<int>& out, int first, std::size_t count) {
    const std::size_t start = out.size();
    out.resize(start + count);
    std::iota(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), first);
}

std::size_t TableSize(std::size_t entries) {
    std::size_t n = 16;
    while (n < entries * 2) n <<= 1;
    return n;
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
    victim_mesh = drawn->mesh.get();
    if (!CheckVictim()) {
        victim_mesh = nullptr;
        return nullptr;
    }

    const std::vector<std::shared_ptr<platform::Material>> materials = renderer->sharedMaterials;

    const Vector3 localNormal = victim->InverseTransformDirection(normalDirection);
    const Vector3 localPoint = victim->InverseTransformPoint(anchorPoint);
    blade.normal = localNormal.Normalized();
    blade.distance = -Vector3::Dot(blade.normal, localPoint);

    if (drawn->mesh.use_count() > 1) drawn->mesh = std::make_shared<Mesh>(*drawn->mesh);
    victim_mesh = drawn->mesh.get();
    victim_mesh->SetSubmeshCount(2);

    ResetGatheringValues();
    sides = {};

    // One flag byte per vertex: bit 0 its side, bit 1 whether it occurs in
    // submesh 1 (the membership test of a triangle reads its first corner).
    // Locals throughout: byte stores may alias anything, class-level state too.
    const Plane plane = blade;
    const Vector3* positions = victim_mesh->Positions().data();
    const std::size_t vertexCount = victim_mesh->Positions().size();
    if (_vertexFlags.size() < vertexCount) _vertexFlags.resize(vertexCount);
    std::uint8_t* flags = _vertexFlags.data();
    for (std::size_t v = 0; v < vertexCount; ++v) flags[v] = plane.GetSide(positions[v]) ? 1 : 0;
    for (int index : victim_mesh->Submesh(1)) flags[index] |= 2;

    // Submesh 0's triangles, then submesh 1's: the mesh's full triangle list.
    for (int s = 0; s < 2; ++s) {
        const std::vector<int>& list = victim_mesh->Submesh(s);
        const int* corners = list.data();
        const std::size_t count = list.size();
        for (std::size_t t = 0; t < count; t += 3) {
            const int index1 = corners[t], index2 = corners[t + 1], index3 = corners[t + 2];
            const unsigned flags1 = flags[index1], side2 = flags[index2] & 1u, side3 = flags[index3] & 1u;
            const unsigned side1 = flags1 & 1u;
            const int submesh = static_cast<int>(flags1 >> 1);
            if (side1 & side2 & side3) {
                std::vector<int>& gather = leftGatherSubIndices[static_cast<std::size_t>(submesh)];
                gather.insert(gather.end(), {index1, index2, index3});
            } else if (side1 | side2 | side3) {
                sides = {side1 != 0, side2 != 0, side3 != 0};
                ResetFaceCuttingTemps();
                CutThisFace(submesh, index1, index2, index3);
            }
        }
    }

    ResetFinalArrays();
    SetFinalArraysWithOriginals();
    AddNewTrianglesToFinalArrays();
    MakeCaps();

    auto fresh = std::make_shared<Mesh>();
    fresh->SetName("Split Mesh Right");
    fresh->SetPositions(std::move(leftFinalVertices));
    fresh->SetSubmeshCount(2);
    fresh->SetSubmesh(0, std::move(leftFinalSubIndices[0]));
    fresh->SetSubmesh(1, std::move(leftFinalSubIndices[1]));
    fresh->SetNormals(std::move(leftFinalNormals));
    fresh->SetUvs(std::move(leftFinalUvs));

    std::shared_ptr<Mesh> previous = std::move(drawn->mesh);
    drawn->mesh = std::move(fresh);
    renderer->sharedMaterials = materials;
    victim_mesh = nullptr;

    // When nobody else holds the previous mesh it dies here; its buffers
    // become the next cut's final lists instead of going back to the heap.
    if (previous.use_count() == 1) {
        previous->TakeStorage(leftFinalVertices, leftFinalNormals, leftFinalUvs, _recycledSubmeshes);
        for (std::size_t s = 0; s < 2 && s < _recycledSubmeshes.size(); ++s)
            leftFinalSubIndices[s] = std::move(_recycledSubmeshes[s]);
    }
    return victim;
}

bool MeshCut::CheckVictim() {
    const Mesh& mesh = *victim_mesh;
    const std::size_t vertexCount = mesh.Positions().size();
    if (mesh.Normals().size() != vertexCount || mesh.Uvs().size() != vertexCount) return false;
    if (vertexCount > static_cast<std::size_t>(INT_MAX)) return false;
    const int limit = static_cast<int>(vertexCount);

    unsigned outOfRange = 0;
    for (int s = 0; s < 2; ++s) {
        const std::vector<int>& list = mesh.Submesh(s);
        if (list.size() % 3 != 0) return false;
        for (int index : list) outOfRange |= static_cast<unsigned>(index) >= static_cast<unsigned>(limit);
    }
    return outOfRange == 0;
}

void MeshCut::ResetGatheringValues() {
    for (std::size_t s = 0; s < 2; ++s) {
        leftGatherSubIndices[s].clear();
        leftGatherAddedPoints[s].clear();
        leftGatherAddedUvs[s].clear();
        leftGatherAddedNormals[s].clear();
    }
    createdVertexPoints.clear();
}

void MeshCut::ResetFaceCuttingTemps() {
    leftPoint1 = leftPoint2 = rightPoint1 = rightPoint2 = Vector3::Zero();
    leftUv1 = leftUv2 = rightUv1 = rightUv2 = Vector2{};
    leftNormal1 = leftNormal2 = rightNormal1 = rightNormal2 = Vector3::Zero();
}

void MeshCut::CutThisFace(int submesh, int index1, int index2, int index3) {
    const Vector3* positions = victim_mesh->Positions().data();
    const Vector3* normals = victim_mesh->Normals().data();
    const Vector2* uvs = victim_mesh->Uvs().data();

    const int corners[3] = {index1, index2, index3};
    bool firstLeft = true, firstRight = true;
    for (int c = 0; c < 3; ++c) {
        const std::size_t v = static_cast<std::size_t>(corners[c]);
        if (sides[static_cast<std::size_t>(c)]) {
            if (firstLeft) {
                leftPoint1 = positions[v];
                leftNormal1 = normals[v];
                leftUv1 = uvs[v];
                firstLeft = false;
            }
            leftPoint2 = positions[v];
            leftNormal2 = normals[v];
            leftUv2 = uvs[v];
        } else {
            if (firstRight) {
                rightPoint1 = positions[v];
                rightNormal1 = normals[v];
                rightUv1 = uvs[v];
                firstRight = false;
            }
            rightPoint2 = positions[v];
            rightNormal2 = normals[v];
            rightUv2 = uvs[v];
        }
    }

    const Vector3 edge1 = rightPoint1 - leftPoint1;
    const float t1 = blade.Raycast(leftPoint1, edge1.Normalized()) / edge1.Length();
    const Vector3 point1 = Vector3::Lerp(leftPoint1, rightPoint1, t1);
    const Vector2 uv1 = Vector2::Lerp(leftUv1, rightUv1, t1);
    const Vector3 normal1 = Vector3::Lerp(leftNormal1, rightNormal1, t1);
    createdVertexPoints.push_back(point1);

    const Vector3 edge2 = rightPoint2 - leftPoint2;
    const float t2 = blade.Raycast(leftPoint2, edge2.Normalized()) / edge2.Length();
    const Vector3 point2 = Vector3::Lerp(leftPoint2, rightPoint2, t2);
    const Vector2 uv2 = Vector2::Lerp(leftUv2, rightUv2, t2);
    const Vector3 normal2 = Vector3::Lerp(leftNormal2, rightNormal2, t2);
    createdVertexPoints.push_back(point2);

    AddLeftTriangle(submesh, normal1, {leftPoint1, point1, point2}, {leftUv1, uv1, uv2}, {leftNormal1, normal1, normal2});
    AddLeftTriangle(submesh, normal2, {leftPoint1, leftPoint2, point2}, {leftUv1, leftUv2, uv2},
                    {leftNormal1, leftNormal2, normal2});
}

void MeshCut::AddLeftTriangle(int submesh, Vector3 faceNormal, const Vector3 (&points)[3], const Vector2 (&uvs)[3],
                              const Vector3 (&normals)[3]) {
    const Vector3 cross = Vector3::Cross((points[1] - points[0]).Normalized(), (points[2] - points[0]).Normalized());
    const std::size_t s = static_cast<std::size_t>(submesh);
    std::vector<Vector3>& outPoints = leftGatherAddedPoints[s];
    std::vector<Vector2>& outUvs = leftGatherAddedUvs[s];
    std::vector<Vector3>& outNormals = leftGatherAddedNormals[s];
    if (Vector3::Dot(cross, faceNormal) < 0.f) {
        for (int c = 2; c >= 0; --c) {
            outPoints.push_back(points[c]);
            outUvs.push_back(uvs[c]);
            outNormals.push_back(normals[c]);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            outPoints.push_back(points[c]);
            outUvs.push_back(uvs[c]);
            outNormals.push_back(normals[c]);
        }
    }
}

void MeshCut::ResetFinalArrays() {
    leftFinalSubIndices[0].clear();
    leftFinalSubIndices[1].clear();
    leftFinalVertices.clear();
    leftFinalNormals.clear();
    leftFinalUvs.clear();

    // Room for everything up front, the caps of ordinary cuts included (a
    // little over three corners per cut point), so the lists rarely regrow.
    std::size_t count = leftGatherSubIndices[0].size() + leftGatherSubIndices[1].size() +
                        leftGatherAddedPoints[0].size() + leftGatherAddedPoints[1].size() +
                        6 * createdVertexPoints.size();
    leftFinalVertices.reserve(count);
    leftFinalNormals.reserve(count);
    leftFinalUvs.reserve(count);
    leftFinalSubIndices[0].reserve(leftGatherSubIndices[0].size() + leftGatherAddedPoints[0].size());
    leftFinalSubIndices[1].reserve(leftGatherSubIndices[1].size() + leftGatherAddedPoints[1].size() +
                                   6 * createdVertexPoints.size());
}

void MeshCut::SetFinalArraysWithOriginals() {
    const Vector3* positions = victim_mesh->Positions().data();
    const Vector3* normals = victim_mesh->Normals().data();
    const Vector2* uvs = victim_mesh->Uvs().data();
    // Whole ranges at a time: one size check per list instead of one per corner.
    for (std::size_t s = 0; s < 2; ++s) {
        const std::vector<int>& gathered = leftGatherSubIndices[s];
        AppendNumbered(leftFinalSubIndices[s], static_cast<int>(leftFinalVertices.size()), gathered.size());
        AppendGathered(leftFinalVertices, positions, gathered);
        AppendGathered(leftFinalNormals, normals, gathered);
        AppendGathered(leftFinalUvs, uvs, gathered);
    }
}

void MeshCut::AddNewTrianglesToFinalArrays() {
    for (std::size_t s = 0; s < 2; ++s) {
        const int base = static_cast<int>(leftFinalVertices.size());
        const std::vector<Vector3>& points = leftGatherAddedPoints[s];
        leftFinalVertices.insert(leftFinalVertices.end(), points.begin(), points.end());
        AppendNumbered(leftFinalSubIndices[s], base, points.size());
        leftFinalUvs.insert(leftFinalUvs.end(), leftGatherAddedUvs[s].begin(), leftGatherAddedUvs[s].end());
        leftFinalNormals.insert(leftFinalNormals.end(), leftGatherAddedNormals[s].begin(),
                                leftGatherAddedNormals[s].end());
    }
}

// --- caps -------------------------------------------------------------------

void MeshCut::BuildCapIndex() {
    const std::size_t n = createdVertexPoints.size();
    const std::size_t size = TableSize(n);

    _cellKeys.assign(size, 0);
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
    capVertTracker.push_back(createdVertexPoints[static_cast<std::size_t>(point)]);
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
    capVertTracker.clear();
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
        const std::size_t next = (i + 1) % k;
        const Vector3 w = Vector3::Cross((vertices[next] - vertices[i]).Normalized(), (center - vertices[i]).Normalized());
        const int a = static_cast<int>(i), b = static_cast<int>(next), c = static_cast<int>(k);
        if (Vector3::Dot(w, n) < 0.f) {
            _capTriangles.insert(_capTriangles.end(), {a, b, c});
        } else {
            _capTriangles.insert(_capTriangles.end(), {c, b, a});
        }
    }

    std::vector<int>& indices = leftFinalSubIndices[1];
    for (int corner : _capTriangles) {
        const std::size_t c = static_cast<std::size_t>(corner);
        leftFinalVertices.push_back(vertices[c]);
        indices.push_back(static_cast<int>(leftFinalVertices.size()) - 1);
        leftFinalNormals.push_back(_capNormals[c]);
        leftFinalUvs.push_back(_capUvs[c]);
    }
}
