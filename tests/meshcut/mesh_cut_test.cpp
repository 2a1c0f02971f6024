// Behaviour of MeshCut on small meshes whose results can be worked out by
// hand: the unit cube, planes that miss, corners on the plane, short edges,
// two loops, a second cut through earlier caps, and victims it must not touch.
#include <gtest/gtest.h>

#include <cmath>

#include "meshcut/mesh_cut.h"
#include "meshcut/stone_meshes.h"
#include "platform/engine/scene/mesh_renderer.h"

using platform::Mesh;
using platform::MeshComponent;
using platform::MeshRenderer;
using platform::Vector2;
using platform::Vector3;
using namespace meshcut_testing;

namespace {

const Mesh& DrawnMesh(const platform::SceneObject& object) { return *object.GetComponent<MeshComponent>()->mesh; }

std::size_t Triangles(const Mesh& mesh, int submesh) { return mesh.Submesh(submesh).size() / 3; }

Vector3 Corner(const Mesh& mesh, int submesh, std::size_t triangle, int corner) {
    return mesh.Positions()[static_cast<std::size_t>(mesh.Submesh(submesh)[triangle * 3 + static_cast<std::size_t>(corner)])];
}

Vector3 FirstEdgesCross(const Mesh& mesh, int submesh, std::size_t triangle) {
    const Vector3 a = Corner(mesh, submesh, triangle, 0), b = Corner(mesh, submesh, triangle, 1),
                  c = Corner(mesh, submesh, triangle, 2);
    return Vector3::Cross(b - a, c - a);
}

std::shared_ptr<Mesh> MeshOf(platform::VertexList<Vector3> positions, std::vector<int> sub0, std::vector<int> sub1 = {}) {
    const std::size_t n = positions.size();
    std::vector<std::vector<int>> submeshes = {std::move(sub0)};
    if (!sub1.empty()) submeshes.push_back(std::move(sub1));
    return MeshFrom("Mesh", std::move(positions), platform::VertexList<Vector3>(n, Vector3{0, 0, -1}),
                    platform::VertexList<Vector2>(n, Vector2{0.25f, 0.75f}), std::move(submeshes));
}

std::shared_ptr<Mesh> TwoCubes() {
    auto cube = UnitCube();
    platform::VertexList<Vector3> positions;
    std::vector<int> triangles;
    for (float dx : {-2.f, 2.f}) {
        const int base = static_cast<int>(positions.size());
        for (Vector3 p : cube->Positions()) positions.push_back(p + Vector3{dx, 0, 0});
        for (int i : cube->Submesh(0)) triangles.push_back(base + i);
    }
    platform::VertexList<Vector3> normals = cube->Normals();
    normals.insert(normals.end(), cube->Normals().begin(), cube->Normals().end());
    platform::VertexList<Vector2> uvs = cube->Uvs();
    uvs.insert(uvs.end(), cube->Uvs().begin(), cube->Uvs().end());
    return MeshFrom("Mesh", std::move(positions), std::move(normals), std::move(uvs), {std::move(triangles)});
}

}  // namespace

TEST(MeshCut, CubeThroughItsCentreKeepsTheTopHalfAndOneEightPointCap) {
    auto victim = MakeVictim(UnitCube());
    const auto materials = victim->GetComponent<MeshRenderer>()->sharedMaterials;

    ASSERT_EQ(MeshCut::Cut(victim.get(), {0, 0, 0}, {0, 1, 0}), victim.get());
    const Mesh& mesh = DrawnMesh(*victim);

    EXPECT_EQ(mesh.Name(), "Split Mesh Right");
    EXPECT_EQ(victim->GetComponent<MeshRenderer>()->sharedMaterials, materials);
    EXPECT_EQ(mesh.Positions().size(), 81u);
    EXPECT_EQ(mesh.Normals().size(), 81u);
    EXPECT_EQ(mesh.Uvs().size(), 81u);
    EXPECT_EQ(mesh.SubmeshCount(), 2);
    EXPECT_EQ(Triangles(mesh, 0), 18u);
    EXPECT_EQ(Triangles(mesh, 1), 9u);
    EXPECT_EQ(MeshCut::CreatedVertexPointCount(), 16u);

    // Every vertex is used once, in order: the lists are unshared.
    for (int s = 0; s < 2; ++s)
        for (int index : mesh.Submesh(s)) EXPECT_LT(index, 81);
    EXPECT_EQ(mesh.Submesh(0).front(), 0);
    EXPECT_EQ(mesh.Submesh(1).back(), 80);

    // 16 pieces: the 8 from triangles with one corner above have no area, and
    // the others face the way their side of the cube faces.
    int withoutArea = 0;
    for (std::size_t t = 0; t < Triangles(mesh, 0); ++t) {
        const Vector3 cross = FirstEdgesCross(mesh, 0, t);
        if (cross.SquaredLength() < 1e-12f) {
            ++withoutArea;
            continue;
        }
        const Vector3 normal = mesh.Normals()[static_cast<std::size_t>(mesh.Submesh(0)[t * 3])];
        EXPECT_GT(Vector3::Dot(cross, normal), 0.f) << "triangle " << t;
    }
    EXPECT_EQ(withoutArea, 4);

    // The cap: 8 outline points and their centre, facing down out of the kept
    // half, one triangle without area, texture (0.5 - d.z, 0.5 + d.x).
    int capWithoutArea = 0;
    for (std::size_t t = 0; t < Triangles(mesh, 1); ++t) {
        const Vector3 cross = FirstEdgesCross(mesh, 1, t);
        if (cross.SquaredLength() < 1e-12f)
            ++capWithoutArea;
        else
            EXPECT_LT(cross.y, 0.f);
        for (int c = 0; c < 3; ++c) {
            const std::size_t v = static_cast<std::size_t>(mesh.Submesh(1)[t * 3 + static_cast<std::size_t>(c)]);
            const Vector3 p = mesh.Positions()[v];
            EXPECT_NEAR(p.y, 0.f, 1e-6f);
            EXPECT_EQ(mesh.Normals()[v], (Vector3{0, -1, 0}));
            EXPECT_NEAR(mesh.Uvs()[v].x, 0.5f - p.z, 1e-6f);
            EXPECT_NEAR(mesh.Uvs()[v].y, 0.5f + p.x, 1e-6f);
        }
    }
    EXPECT_EQ(capWithoutArea, 1);
    EXPECT_NEAR(mesh.GetBounds().min.y, 0.f, 1e-6f);
    EXPECT_FLOAT_EQ(mesh.GetBounds().max.y, 0.5f);
    EXPECT_FLOAT_EQ(mesh.BoundsMeasure(), 1.f + 0.25f + 1.f);
}

TEST(MeshCut, PlaneIsMappedIntoTheVictimsOwnCoordinates) {
    auto victim = MakeVictim(UnitCube());
    victim->SetLocalPosition({3, 1, 0});
    victim->SetLocalScale({2, 2, 2});
    victim->SetLocalEulerAngles({0, 0, 90});  // local +x points up in the world
    MeshCut::Cut(victim.get(), {3, 1, 0}, {0, 1, 0});
    const Mesh& mesh = DrawnMesh(*victim);
    EXPECT_EQ(mesh.Positions().size(), 81u);
    EXPECT_EQ(Triangles(mesh, 1), 9u);
    // Half of the cube along the local axis that points up, whole along the others.
    const Vector3 size = mesh.GetBounds().Size();
    EXPECT_NEAR(size.x + size.y + size.z, 2.5f, 1e-5f);
    EXPECT_NEAR(std::fmin(size.x, std::fmin(size.y, size.z)), 0.5f, 1e-5f);
    EXPECT_EQ(victim->LocalPosition(), (Vector3{3, 1, 0}));
}

TEST(MeshCut, PlaneAboveDropsEverythingAndPlaneBelowKeepsEveryTriangle) {
    auto mesh = UnitCube();
    mesh->SetSubmeshCount(2);
    mesh->SetSubmesh(1, {mesh->Submesh(0).begin() + 30, mesh->Submesh(0).end()});  // the -z face
    mesh->SetSubmesh(0, {mesh->Submesh(0).begin(), mesh->Submesh(0).begin() + 30});

    auto above = MakeVictim(mesh);
    MeshCut::Cut(above.get(), {0, 0.5f, 0}, {0, 1, 0});  // the top face lies on the plane: negative
    EXPECT_EQ(DrawnMesh(*above).Positions().size(), 0u);
    EXPECT_EQ(DrawnMesh(*above).SubmeshCount(), 2);
    EXPECT_EQ(Triangles(DrawnMesh(*above), 0) + Triangles(DrawnMesh(*above), 1), 0u);
    // What is left can be cut again: a mesh without vertices has no list to
    // read from (the sanitizer build catches a read through its null data).
    EXPECT_EQ(MeshCut::Cut(above.get(), {0, 0, 0}, {0, -1, 0}), above.get());
    EXPECT_EQ(DrawnMesh(*above).Positions().size(), 0u);

    auto below = MakeVictim(mesh);
    MeshCut::Cut(below.get(), {0, -3, 0}, {0, 1, 0});
    const Mesh& kept = DrawnMesh(*below);
    EXPECT_EQ(MeshCut::CreatedVertexPointCount(), 0u);
    ASSERT_EQ(Triangles(kept, 0), 10u);
    ASSERT_EQ(Triangles(kept, 1), 2u);
    EXPECT_EQ(kept.Positions().size(), 36u);
    for (int s = 0; s < 2; ++s)
        for (std::size_t c = 0; c < kept.Submesh(s).size(); ++c) {
            const std::size_t from = static_cast<std::size_t>(mesh->Submesh(s)[c]);
            const std::size_t to = static_cast<std::size_t>(kept.Submesh(s)[c]);
            EXPECT_EQ(kept.Positions()[to], mesh->Positions()[from]);
            EXPECT_EQ(kept.Normals()[to], mesh->Normals()[from]);
            EXPECT_EQ(kept.Uvs()[to], mesh->Uvs()[from]);
        }
}

TEST(MeshCut, SplitPointsOfCornersOnThePlaneAndOfVeryShortEdges) {
    struct Case {
        const char* name;
        platform::VertexList<Vector3> corners;
        Vector3 expectedFirstCutPoint;
        float tolerance;
    };
    const Case cases[] = {
        // The second corner lies exactly on the plane and counts as below it.
        {"corner on the plane", {{0, 1, 0}, {1, 0, 0}, {-1, -1, 0}}, {1, 0, 0}, 1e-6f},
        // The edge to the first lower corner is shorter than 0.00001: the cut
        // point is the upper corner itself.
        {"short edge", {{0, 4e-6f, 0}, {0, -4e-6f, 0}, {1, -1, 0}}, {0, 4e-6f, 0}, 0.f},
    };
    for (const Case& c : cases) {
        auto victim = MakeVictim(MeshOf(c.corners, {0, 1, 2}));
        MeshCut::Cut(victim.get(), {0, 0, 0}, {0, 1, 0});
        const Mesh& mesh = DrawnMesh(*victim);
        ASSERT_EQ(MeshCut::CreatedVertexPointCount(), 2u) << c.name;
        // One upper corner: one piece with area, one without, then a
        // two-point cap of three triangles without area.
        ASSERT_EQ(Triangles(mesh, 0), 2u) << c.name;
        EXPECT_EQ(Triangles(mesh, 1), 3u) << c.name;
        // The piece (upper corner, first cut point, second cut point) keeps
        // its corners in order or reversed, so the first cut point is the middle one.
        const Vector3 first = Corner(mesh, 0, 0, 1);
        EXPECT_NEAR(first.x, c.expectedFirstCutPoint.x, c.tolerance) << c.name;
        EXPECT_NEAR(first.y, c.expectedFirstCutPoint.y, c.tolerance) << c.name;
    }
}

TEST(MeshCut, TwoSeparateLoopsGetTwoCapsWithTheirOwnCentres) {
    auto victim = MakeVictim(TwoCubes());
    MeshCut::Cut(victim.get(), {0, 0, 0}, {0, 1, 0});
    const Mesh& mesh = DrawnMesh(*victim);
    EXPECT_EQ(MeshCut::CreatedVertexPointCount(), 32u);
    ASSERT_EQ(Triangles(mesh, 1), 18u);
    // Each cap's triangles meet at its centre, the third corner of the first one.
    const Vector3 firstCentre = Corner(mesh, 1, 0, 2), secondCentre = Corner(mesh, 1, 9, 2);
    EXPECT_NEAR(std::fabs(firstCentre.x), 2.f, 1e-6f);
    EXPECT_NEAR(firstCentre.x + secondCentre.x, 0.f, 1e-6f);
    for (std::size_t t = 0; t < 9; ++t) EXPECT_GT(Corner(mesh, 1, t, 0).x * firstCentre.x, 0.f);
}

TEST(MeshCut, SecondCutCutsTheFirstCapsInSubmeshOne) {
    auto victim = MakeVictim(UnitCube());
    MeshCut::Cut(victim.get(), {0, 0, 0}, {0, 1, 0});
    MeshCut::Cut(victim.get(), {0.25f, 0, 0}, {1, 0, 0});
    const Mesh& mesh = DrawnMesh(*victim);
    EXPECT_LT(mesh.GetBounds().max.y, 0.5f + 1e-6f);
    EXPECT_NEAR(mesh.GetBounds().min.x, 0.25f, 1e-6f);
    bool oldCap = false, newCap = false;
    for (int index : mesh.Submesh(1)) {
        const Vector3 n = mesh.Normals()[static_cast<std::size_t>(index)];
        oldCap |= n == Vector3{0, -1, 0};
        newCap |= n == Vector3{-1, 0, 0};
    }
    EXPECT_TRUE(oldCap);
    EXPECT_TRUE(newCap);
    for (int index : mesh.Submesh(0))
        EXPECT_NE(mesh.Normals()[static_cast<std::size_t>(index)], (Vector3{0, -1, 0}));
}

TEST(MeshCut, ZNormalGivesEveryCapVertexTheCentreTexel) {
    auto victim = MakeVictim(UnitCube());
    MeshCut::Cut(victim.get(), {0, 0, 0}, {0, 0, 1});
    const Mesh& mesh = DrawnMesh(*victim);
    ASSERT_EQ(Triangles(mesh, 1), 9u);
    for (int index : mesh.Submesh(1)) {
        EXPECT_NEAR(mesh.Uvs()[static_cast<std::size_t>(index)].x, 0.5f, 1e-6f);
        EXPECT_NEAR(mesh.Uvs()[static_cast<std::size_t>(index)].y, 0.5f, 1e-6f);
    }
}

TEST(MeshCut, VictimsItCannotCutAreLeftUntouched) {
    // No renderer.
    platform::SceneObject bare("Bare");
    auto cube = UnitCube();
    bare.AddComponent<MeshComponent>(cube);
    EXPECT_EQ(MeshCut::Cut(&bare, {0, 0, 0}, {0, 1, 0}), nullptr);
    EXPECT_EQ(bare.GetComponent<MeshComponent>()->mesh, cube);
    EXPECT_EQ(cube->SubmeshCount(), 1);

    // Broken meshes: an index out of range, a list not in threes, normals missing.
    auto outOfRange = MeshOf({{0, 1, 0}, {1, -1, 0}, {-1, -1, 0}}, {0, 1, 3});
    auto notInThrees = MeshOf({{0, 1, 0}, {1, -1, 0}, {-1, -1, 0}}, {0, 1, 2, 0});
    auto noNormals = MeshOf({{0, 1, 0}, {1, -1, 0}, {-1, -1, 0}}, {0, 1, 2});
    noNormals->SetNormals({});
    for (auto& broken : {outOfRange, notInThrees, noNormals}) {
        auto victim = MakeVictim(broken);
        EXPECT_EQ(MeshCut::Cut(victim.get(), {0, 0, 0}, {0, 1, 0}), nullptr);
        EXPECT_EQ(victim->GetComponent<MeshComponent>()->mesh, broken);
        EXPECT_EQ(broken->SubmeshCount(), 1);
    }
}

TEST(MeshCut, MeshSharedWithAnotherObjectIsCopiedNotChanged) {
    auto cube = UnitCube();
    auto first = MakeVictim(cube), second = MakeVictim(cube);
    MeshCut::Cut(first.get(), {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(second->GetComponent<MeshComponent>()->mesh, cube);
    EXPECT_EQ(cube->SubmeshCount(), 1);
    EXPECT_EQ(cube->Positions().size(), 24u);
    EXPECT_EQ(DrawnMesh(*first).Positions().size(), 81u);
}
