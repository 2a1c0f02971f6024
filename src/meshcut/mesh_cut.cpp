// The plane cutter and its cap filling. The results (which triangles are
// kept, the order of every list, windings, caps, the bounding box) follow the
// plain algorithms exactly; only the work is arranged differently: one pass
// lists the kept corners, each attribute's final list is then filled from
// that list in one stream, the bounds are folded over the finished positions,
// and the outline chaining goes through a spatial hash of the cut points. It
// does not weld, simplify or normalize.
#include "meshcut/mesh_cut.h"

#include <algorithm>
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

// first, first + 1, ...: lets an index list take a run of numbers in one
// sized insert, without zeroing them first.
class NumberIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    explicit NumberIterator(int n) : n_(n) {}
    int operator*() const { return n_; }
    int operator[](difference_type k) const { return n_ + static_cast<int>(k); }
    NumberIterator& operator++() { ++n_; return *this; }
    NumberIterator operator++(int) { NumberIterator old = *this; ++n_; return old; }
    NumberIterator& operator--() { --n_; return *this; }
    NumberIterator operator--(int) { NumberIterator old = *this; --n_; return old; }
    NumberIterator& operator+=(difference_type k) { n_ += static_cast<int>(k); return *this; }
    NumberIterator& operator-=(difference_type k) { n_ -= static_cast<int>(k); return *this; }
    NumberIterator operator+(difference_type k) const { return NumberIterator(n_ + static_cast<int>(k)); }
    NumberIterator operator-(difference_type k) const { return NumberIterator(n_ - static_cast<int>(k)); }
    difference_type operator-(const NumberIterator& o) const { return n_ - o.n_; }
    bool operator==(const NumberIterator& o) const { return n_ == o.n_; }
    bool operator!=(const NumberIterator& o) const { return n_ != o.n_; }
    bool operator<(const NumberIterator& o) const { return n_ < o.n_; }

private:
    int n_;
};

void AppendNumbered(std::vector<int>& out, std::size_t first, std::size_t count) {
    const int from = static_cast<int>(first);
    out.insert(out.end(), NumberIterator(from), NumberIterator(from + static_cast<int>(count)));
}

// source[corners[0]], source[corners[1]], ...: lets a final list take the
// kept corners of one attribute in one sized insert, constructing each in
// place instead of zeroing the list first and overwriting it.
template <class T>
class GatherIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    GatherIterator(const T* source, const int* corner) : source_(source), corner_(corner) {}
    const T& operator*() const { return source_[*corner_]; }
    const T& operator[](difference_type k) const { return source_[corner_[k]]; }
    GatherIterator& operator++() { ++corner_; return *this; }
    GatherIterator operator++(int) { GatherIterator old = *this; ++corner_; return old; }
    GatherIterator& operator--() { --corner_; return *this; }
    GatherIterator operator--(int) { GatherIterator old = *this; --corner_; return old; }
    GatherIterator& operator+=(difference_type k) { corner_ += k; return *this; }
    GatherIterator& operator-=(difference_type k) { corner_ -= k; return *this; }
    GatherIterator operator+(difference_type k) const { return GatherIterator(source_, corner_ + k); }
    GatherIterator operator-(difference_type k) const { return GatherIterator(source_, corner_ - k); }
    difference_type operator-(const GatherIterator& o) const { return corner_ - o.corner_; }
    bool operator==(const GatherIterator& o) const { return corner_ == o.corner_; }
    bool operator!=(const GatherIterator& o) const { return corner_ != o.corner_; }
    bool operator<(const GatherIterator& o) const { return corner_ < o.corner_; }

private:
    const T* source_;
    const int* corner_;
};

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

// The bounding box as Mesh::RecalculateBounds folds it: a coordinate replaces
// the running one only when strictly beyond it, so of equal values (0 and -0)
// the first stays, and a NaN never enters once the fold has started. A fold
// of one stretch of the list started from the infinities, merged into the
// fold of everything before it, gives the same bits as one fold over both.
//
// Four lanes (the fourth unused), so that a corner costs one comparison per
// side, not three: the lanes select exactly as the scalar comparisons do.
typedef float Lanes __attribute__((vector_size(16)));

struct BoundsFold {
    Lanes lo{INFINITY, INFINITY, INFINITY, INFINITY};
    Lanes hi{-INFINITY, -INFINITY, -INFINITY, -INFINITY};

    void Add(Vector3 p) { Take(Lanes{p.x, p.y, p.z, 0.f}, Lanes{p.x, p.y, p.z, 0.f}); }
    // `p` with the next position's x in the unused lane: one load, not three.
    // Only for a position that is not the last of its list.
    void AddFollowed(const Vector3* p) {
        Lanes l;
        std::memcpy(&l, p, sizeof l);
        Take(l, l);
    }
    void Merge(const BoundsFold& later) { Take(later.lo, later.hi); }
    void StartAt(Vector3 p) { lo = hi = Lanes{p.x, p.y, p.z, 0.f}; }
    platform::Bounds Result() const { return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}}; }

private:
    void Take(Lanes low, Lanes high) {
        lo = low < lo ? low : lo;
        hi = hi < high ? high : hi;
    }
};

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

namespace {

// The bounding box of `count` positions, in four stretches so that the folds
// do not wait on each other; merged in list order, they give the bits of one
// fold over the whole list.
platform::Bounds FoldBounds(const Vector3* p, std::size_t count) {
    if (count == 0) return {};
    BoundsFold all;
    all.StartAt(p[0]);
    const std::size_t quarter = count / 4;
    const std::size_t ends[4] = {quarter, 2 * quarter, 3 * quarter, count};
    BoundsFold part[4];
    const std::size_t wide = quarter > 0 ? quarter - 1 : 0;  // the last stretch ends the list
    for (std::size_t v = 0; v < wide; ++v) {
        part[0].AddFollowed(p + v);
        part[1].AddFollowed(p + ends[0] + v);
        part[2].AddFollowed(p + ends[1] + v);
        part[3].AddFollowed(p + ends[2] + v);
    }
    for (std::size_t v = wide; v < quarter; ++v) {
        part[0].Add(p[v]);
        part[1].Add(p[ends[0] + v]);
        part[2].Add(p[ends[1] + v]);
        part[3].Add(p[ends[2] + v]);
    }
    for (std::size_t v = ends[2] + quarter; v < count; ++v) part[3].Add(p[v]);
    for (const BoundsFold& f : part) all.Merge(f);
    return all.Result();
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

void MeshCut::ResetFaceCuttingTemps() {
    leftPoint1 = leftPoint2 = rightPoint1 = rightPoint2 = Vector3::Zero();
    leftUv1 = leftUv2 = rightUv1 = rightUv2 = Vector2{};
    leftNormal1 = leftNormal2 = rightNormal1 = rightNormal2 = Vector3::Zero();
}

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
    bool firstLeft = true, firstRight = true;
    for (int c = 0; c < 3; ++c) {
        const std::size_t v = static_cast<std::size_t>(corners[c]);
        if ((sides >> c) & 1u) {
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

    // Each piece is wound so that its first two edges' cross product agrees
    // with the normal of its cut point.
    auto addPiece = [&out](Vector3 faceNormal, const Vector3(&points)[3], const Vector2(&pieceUvs)[3],
                           const Vector3(&pieceNormals)[3]) {
        const Vector3 cross =
            Vector3::Cross((points[1] - points[0]).Normalized(), (points[2] - points[0]).Normalized());
        const bool reversed = Vector3::Dot(cross, faceNormal) < 0.f;
        for (int c = 0; c < 3; ++c) {
            const int from = reversed ? 2 - c : c;
            out.positions[c] = points[from];
            out.normals[c] = pieceNormals[from];
            out.uvs[c] = pieceUvs[from];
        }
        out.positions += 3;
        out.normals += 3;
        out.uvs += 3;
    };
    addPiece(normal1, {leftPoint1, point1, point2}, {leftUv1, uv1, uv2}, {leftNormal1, normal1, normal2});
    addPiece(normal2, {leftPoint1, leftPoint2, point2}, {leftUv1, leftUv2, uv2}, {leftNormal1, leftNormal2, normal2});
}

// --- caps -------------------------------------------------------------------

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
