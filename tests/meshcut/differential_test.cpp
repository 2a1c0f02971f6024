// The fast MeshCut against the plain one, bit for bit, on rough stones and
// on triangle soups built to stress the cap chaining: corners on the plane,
// points shared by many segments, points just inside and just outside the
// joining tolerance, triangles without area, earlier caps in submesh 1.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "meshcut/literal_mesh_cut.h"
#include "meshcut/mesh_cut.h"
#include "meshcut/stone_meshes.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/math/random.h"

using platform::Mesh;
using platform::Random;
using platform::MeshComponent;
using platform::Vector2;
using platform::Vector3;
using namespace meshcut_testing;

namespace {

template <class List>
bool SameBits(const List& a, const List& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

::testing::AssertionResult Identical(const Mesh& fast, const Mesh& plain) {
    if (fast.Name() != plain.Name()) return ::testing::AssertionFailure() << "names differ";
    if (fast.SubmeshCount() != plain.SubmeshCount()) return ::testing::AssertionFailure() << "submesh counts differ";
    if (!SameBits(fast.Positions(), plain.Positions()))
        return ::testing::AssertionFailure() << "positions differ (" << fast.Positions().size() << " vs "
                                             << plain.Positions().size() << ")";
    if (!SameBits(fast.Normals(), plain.Normals())) return ::testing::AssertionFailure() << "normals differ";
    if (!SameBits(fast.Uvs(), plain.Uvs())) return ::testing::AssertionFailure() << "texture coordinates differ";
    for (int s = 0; s < fast.SubmeshCount(); ++s)
        if (fast.Submesh(s) != plain.Submesh(s)) return ::testing::AssertionFailure() << "submesh " << s << " differs";
    // The fast cutter hands over bounds it folded itself; the plain one lets
    // the mesh recompute them. Compared bit for bit: -0, +0 and NaN included.
    if (std::memcmp(&fast.GetBounds(), &plain.GetBounds(), sizeof(platform::Bounds)) != 0)
        return ::testing::AssertionFailure() << "bounds differ";
    return ::testing::AssertionSuccess();
}

struct Cutting {
    Vector3 anchor, normal;
};

// Cuts two copies of `mesh` in turn by every plane, comparing after each cut.
void ExpectSameCuts(const std::shared_ptr<Mesh>& mesh, const std::vector<Cutting>& cuts, const std::string& label) {
    auto fast = MakeVictim(std::make_shared<Mesh>(*mesh));
    auto plain = MakeVictim(std::make_shared<Mesh>(*mesh));
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        ASSERT_NE(MeshCut::Cut(fast.get(), cuts[i].anchor, cuts[i].normal), nullptr);
        ASSERT_NE(LiteralMeshCut::Cut(plain.get(), cuts[i].anchor, cuts[i].normal), nullptr);
        ASSERT_EQ(MeshCut::CreatedVertexPointCount(), LiteralMeshCut::CreatedVertexPointCount()) << label << " cut " << i;
        ASSERT_TRUE(Identical(*fast->GetComponent<MeshComponent>()->mesh, *plain->GetComponent<MeshComponent>()->mesh))
            << label << " cut " << i;
    }
}

// Drawn from the game's own seeded source, so the same meshes come out under
// every standard library (the browser build runs these tests too).
Vector3 RandomUnit(Random& rng) {
    // A point in the cube, kept only inside the ball: an even spread of directions.
    for (;;) {
        Vector3 v{rng.Range(-1.f, 1.f), rng.Range(-1.f, 1.f), rng.Range(-1.f, 1.f)};
        const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        if (lengthSquared > 1e-4f && lengthSquared <= 1.f) return v.Normalized();
    }
}

// A triangle soup with corners on a coarse lattice, so that many segments
// share exact end points and many corners lie exactly on lattice planes.
// `jitter` moves each coordinate by up to that much, around the tolerance.
std::shared_ptr<Mesh> LatticeSoup(Random& rng, int triangles, float jitter, float degenerateShare) {
    auto cell = [&] { return static_cast<float>(rng.Range(-2, 3)); };
    auto shake = [&] { return rng.Range(-jitter, jitter); };
    auto unit = [&] { return rng.Range(0.f, 1.f); };
    platform::VertexList<Vector3> lattice;
    for (int i = 0; i < 14; ++i) {
        Vector3 p{cell() * 0.5f, cell() * 0.5f, cell() * 0.5f};
        if (jitter > 0 && unit() < 0.5f) p += Vector3{shake(), shake(), shake()};
        lattice.push_back(p);
    }
    auto pick = [&] { return rng.Range(0, static_cast<int>(lattice.size())); };
    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    std::vector<int> sub0, sub1;
    for (int t = 0; t < triangles; ++t) {
        int corners[3] = {pick(), pick(), pick()};
        if (unit() < degenerateShare) corners[2] = corners[unit() < 0.5f ? 0 : 1];
        std::vector<int>& list = unit() < 0.3f ? sub1 : sub0;
        for (int c : corners) {
            // Half the corners share one vertex per lattice point, half get their own.
            list.push_back(static_cast<int>(positions.size()));
            positions.push_back(lattice[static_cast<std::size_t>(c)]);
            normals.push_back(RandomUnit(rng));
            uvs.push_back({unit(), unit()});
        }
    }
    return MeshFrom("Mesh", std::move(positions), std::move(normals), std::move(uvs), {std::move(sub0), std::move(sub1)});
}

// A grid sheet folded through the plane many times: one long outline whose
// segments are recorded far from their order along it.
std::shared_ptr<Mesh> ShuffledRibbon(Random& rng, int columns) {
    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    for (int c = 0; c <= columns; ++c)
        for (int r = 0; r < 2; ++r) {
            const float angle = 6.2831853f * static_cast<float>(c) / static_cast<float>(columns);
            positions.push_back({std::cos(angle), r ? 1.f : -1.f, std::sin(angle)});
            normals.push_back({std::cos(angle), 0, std::sin(angle)});
            uvs.push_back({static_cast<float>(c), static_cast<float>(r)});
        }
    std::vector<std::array<int, 3>> faces;
    for (int c = 0; c < columns; ++c) {
        const int a = 2 * c, b = 2 * c + 1, d = 2 * c + 2, e = 2 * c + 3;
        faces.push_back({a, d, b});
        faces.push_back({b, d, e});
    }
    for (std::size_t i = faces.size(); i > 1; --i)
        std::swap(faces[i - 1], faces[static_cast<std::size_t>(rng.Range(0, static_cast<int>(i)))]);
    std::vector<int> triangles;
    for (auto& f : faces) triangles.insert(triangles.end(), f.begin(), f.end());
    return MeshFrom("Mesh", std::move(positions), std::move(normals), std::move(uvs), {std::move(triangles)});
}

}  // namespace

TEST(MeshCutDifferential, RoughStonesCutRepeatedlyByRandomPlanes) {
    Random rng(11);
    auto offset = [&] { return rng.Range(-0.7f, 0.7f); };
    for (int round = 0; round < 12; ++round) {
        auto stone = round == 0 ? UnitCube() : RoughStone(1 + round % 3, static_cast<std::uint32_t>(round));
        std::vector<Cutting> cuts;
        for (int i = 0; i < 5; ++i) cuts.push_back({{offset(), offset(), offset()}, RandomUnit(rng)});
        ExpectSameCuts(stone, cuts, "stone " + std::to_string(round));
    }
    ExpectSameCuts(Faceted(*RoughStone(3)), {{{0, 0.2f, 0}, {0, 1, 0}}, {{0, 0, 0}, {0.3f, -1, 0.2f}}}, "faceted");
}

TEST(MeshCutDifferential, LatticeSoupsWithSharedPointsCornersOnThePlaneAndDegenerateTriangles) {
    Random rng(5);
    const Cutting lattice[] = {
        {{0, 0, 0}, {0, 1, 0}},     {{0, 0.25f, 0}, {0, 1, 0}}, {{0, 0.5f, 0}, {0, -1, 0}},
        {{0, 0, 0}, {1, 1, 0}},     {{0.5f, 0, 0}, {1, 0, 0}},  {{0, 0, 0}, {1, 1, 1}},
        {{0, 0, 0.5f}, {0, 0, 1}},  {{0.1f, 0.2f, 0.3f}, {0.2f, 0.9f, -0.4f}},
    };
    for (int round = 0; round < 240; ++round) {
        const float jitter = round % 3 == 0 ? 0.f : (round % 3 == 1 ? 6e-6f : 2e-5f);
        auto soup = LatticeSoup(rng, 10 + round % 60, jitter, round % 4 == 0 ? 0.3f : 0.05f);
        std::vector<Cutting> cuts = {lattice[round % 8], lattice[(round / 8 + 3) % 8]};
        ExpectSameCuts(soup, cuts, "soup " + std::to_string(round));
    }
}

TEST(MeshCutDifferential, OutlinesRecordedOutOfOrderAndExtremeCoordinates) {
    Random rng(3);
    for (int columns : {3, 16, 97, 400})
        ExpectSameCuts(ShuffledRibbon(rng, columns), {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0.1f, 0}}},
                       "ribbon " + std::to_string(columns));

    // Coordinates far beyond the spatial hash's fine grid, and very small ones.
    for (float scale : {3e6f, 1e30f, 1e-30f, 1e-7f}) {
        auto stone = RoughStone(2);
        platform::VertexList<Vector3> positions = stone->Positions();
        for (Vector3& p : positions) p = p * scale;
        stone->SetPositions(positions);
        ExpectSameCuts(stone, {{{0, 0, 0}, {0, 1, 0}}, {Vector3{0.1f, 0, 0} * scale, {1, 0, 0}}},
                       "scale " + std::to_string(scale));
    }
}

TEST(MeshCutDifferential, VerticesNoTriangleUsesStayOutOfTheBounds) {
    // Shared corners, plus vertices beyond the stone on every side that no
    // triangle uses: the kept part's bounds must not reach them.
    auto stone = RoughStone(2);
    platform::VertexList<Vector3> positions = stone->Positions(), normals = stone->Normals();
    platform::VertexList<Vector2> uvs = stone->Uvs();
    for (Vector3 far : {Vector3{0, 5, 0}, Vector3{4, 0.5f, 0}, Vector3{-4, 0.5f, 0}, Vector3{0, 0.5f, 4},
                        Vector3{0, 0.5f, -4}, Vector3{0, -5, 0}}) {
        positions.insert(positions.begin() + 7, far);
        normals.insert(normals.begin() + 7, Vector3{0, 1, 0});
        uvs.insert(uvs.begin() + 7, Vector2{0.5f, 0.5f});
    }
    std::vector<int> triangles = stone->Submesh(0);
    for (int& index : triangles)
        if (index >= 7) index += 6;
    auto mesh = MeshFrom("Mesh", std::move(positions), std::move(normals), std::move(uvs), {std::move(triangles)});
    ExpectSameCuts(mesh, {{{0, 0.2f, 0}, {0, 1, 0}}, {{0.1f, 0, 0}, {1, 0.2f, 0}}}, "unused vertices");
}

TEST(MeshCutDifferential, CornersAtInfinityAndEdgesThatOverflow) {
    // Stones with some coordinates at +-infinity, near the largest float (their
    // edges overflow), denormal or signed zero: cut points become infinite or
    // NaN through every branch of the crossing and the winding.
    const float odd[] = {INFINITY, -INFINITY, 3e38f, -3e38f, 1e30f, -2e30f, 1e-38f, 5e-39f, 0.f, -0.f};
    Random rng(9);
    for (int round = 0; round < 40; ++round) {
        auto stone = RoughStone(2, static_cast<std::uint32_t>(round));
        platform::VertexList<Vector3> positions = stone->Positions();
        for (int k = 0; k < 40; ++k) {
            float* p = &positions[static_cast<std::size_t>(rng.Range(0, static_cast<int>(positions.size())))].x;
            for (int n = 1 + rng.Range(0, 2); n > 0; --n) p[rng.Range(0, 3)] = odd[rng.Range(0, 10)];
        }
        stone->SetPositions(positions);
        ExpectSameCuts(stone, {{{0, 0.2f, 0}, {0, 1, 0}}, {{0.1f, 0, 0}, {1, 0.2f, 0.3f}}, {{0, 0, 0.1f}, {0, 0, -1}}},
                       "odd corners " + std::to_string(round));
    }
}

// The victim's mesh refilled with the same stone in its own buffers before
// every cut, as a stone whose previous mesh dies with each cut: the final
// lists then come from buffers roomy enough for the cut but holding far fewer
// corners, and must grow by more than the caches hold while they are filled.
// A large stone that shares vertices (the plain cutter's submesh 1 lookups
// make one with a large submesh 1 far too slow to compare here).
TEST(MeshCutDifferential, LargeStoneRefilledInItsOwnBuffersBetweenCuts) {
    const auto stone = RoughStone(6);
    auto fast = MakeVictim(std::make_shared<Mesh>(*stone));
    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    std::vector<std::vector<int>> submeshes;
    for (int cut = 0; cut < 4; ++cut) {
        // Low planes that keep ever less of the stone: every cut fits in the
        // buffers of the one two before it.
        const Vector3 anchor{0, -0.7f + 0.05f * static_cast<float>(cut), 0};
        const Vector3 normal{0.05f * static_cast<float>(cut), 1, 0};
        ASSERT_NE(MeshCut::Cut(fast.get(), anchor, normal), nullptr);
        auto plain = MakeVictim(std::make_shared<Mesh>(*stone));
        ASSERT_NE(LiteralMeshCut::Cut(plain.get(), anchor, normal), nullptr);
        ASSERT_TRUE(Identical(*fast->GetComponent<MeshComponent>()->mesh, *plain->GetComponent<MeshComponent>()->mesh))
            << "cut " << cut;
        Mesh& drawn = *fast->GetComponent<MeshComponent>()->mesh;
        drawn.TakeStorage(positions, normals, uvs, submeshes);
        positions.assign(stone->Positions().begin(), stone->Positions().end());
        normals.assign(stone->Normals().begin(), stone->Normals().end());
        uvs.assign(stone->Uvs().begin(), stone->Uvs().end());
        drawn.SetPositions(std::move(positions));
        drawn.SetNormals(std::move(normals));
        drawn.SetUvs(std::move(uvs));
        submeshes.resize(1);
        submeshes[0].assign(stone->Submesh(0).begin(), stone->Submesh(0).end());
        drawn.SetSubmeshCount(1);
        drawn.SetSubmesh(0, std::move(submeshes[0]));
    }
}

// Where the plain cutter's two guards against coarse-mesh growth act:
// triangles collapsed into a line that the next parallel plane crosses, and
// cut points and cap corners left within rounding of a plane that cuts again.
TEST(MeshCutDifferential, CoarseMeshesCutByParallelAndRepeatedPlanes) {
    const std::shared_ptr<Mesh> shapes[] = {UnitCube(), Tetrahedron(), Box({1.f, 0.05f, 1.f}), Faceted(*RoughStone(1))};
    for (std::size_t s = 0; s < std::size(shapes); ++s) {
        const float low = shapes[s]->GetBounds().min.y, high = shapes[s]->GetBounds().max.y;
        for (Vector3 normal : {Vector3{0, 1, 0}, Vector3{0.3f, 1, 0.2f}}) {
            std::vector<Cutting> parallel, repeated;
            for (int i = 0; i < 8; ++i) {
                parallel.push_back({{0, low + (high - low) * static_cast<float>(i + 1) / 10.f, 0}, normal});
                repeated.push_back({{0.05f, 0.5f * (low + high), 0.02f}, normal});
            }
            ExpectSameCuts(shapes[s], parallel, "parallel, shape " + std::to_string(s));
            ExpectSameCuts(shapes[s], repeated, "repeated, shape " + std::to_string(s));
        }
    }
}
