// Coarse meshes, on which every cut leaves a large share of what it makes:
// cut by many parallel planes, by one plane again and again, and by the plane
// of one of their own faces, they must grow no faster than the number of
// cuts and stay closed, with one cap over each opening and none over another.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "meshcut/mesh_cut.h"
#include "meshcut/stone_meshes.h"
#include "platform/engine/scene/mesh_renderer.h"

using platform::Mesh;
using platform::MeshComponent;
using platform::Vector3;
using namespace meshcut_testing;

namespace {

struct Shape {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    float low, high;  // its lowest and highest y
};

const Shape kShapes[] = {
    {"cube", [] { return UnitCube(); }, -0.5f, 0.5f},
    {"tetrahedron", [] { return Tetrahedron(); }, -0.5f, 1.f},
    {"flat slab", [] { return Box({1.f, 0.05f, 1.f}); }, -0.05f, 0.05f},
    {"faceted stone", [] { return Faceted(*RoughStone(2)); }, -0.9f, 0.9f},
};

struct Plane {
    Vector3 anchor, normal;
};

// Twice the vector area of all triangles (zero for a closed surface, whatever
// its slivers and T-junctions), the sum of their areas (twice), and the volume
// they enclose (six times), as seen from the origin.
struct Closure {
    Vector3 vectorArea{};
    double area = 0, volume = 0;
};

Closure Measure(const Mesh& mesh) {
    Closure c;
    for (int s = 0; s < mesh.SubmeshCount(); ++s) {
        const std::vector<int>& list = mesh.Submesh(s);
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            const Vector3 a = mesh.Positions()[static_cast<std::size_t>(list[t])];
            const Vector3 b = mesh.Positions()[static_cast<std::size_t>(list[t + 1])];
            const Vector3 d = mesh.Positions()[static_cast<std::size_t>(list[t + 2])];
            const Vector3 cross = Vector3::Cross(b - a, d - a);
            c.vectorArea += cross;
            c.area += cross.Length();
            c.volume += Vector3::Dot(a, Vector3::Cross(b, d));
        }
    }
    return c;
}

// Cuts the shape by every plane in turn; after each cut the kept part must
// be closed and no larger than before, and its vertex count must stay within
// a straight line through the first cut's.
void ExpectLinearAndClosed(const Shape& shape, const std::vector<Plane>& planes, const std::string& label) {
    auto victim = MakeVictim(shape.make());
    std::vector<std::size_t> counts;
    double volume = Measure(*victim->GetComponent<MeshComponent>()->mesh).volume;
    for (std::size_t k = 0; k < planes.size(); ++k) {
        ASSERT_NE(MeshCut::Cut(victim.get(), planes[k].anchor, planes[k].normal), nullptr);
        const Mesh& mesh = *victim->GetComponent<MeshComponent>()->mesh;
        counts.push_back(mesh.Positions().size());
        const Closure c = Measure(mesh);
        EXPECT_LE(c.vectorArea.Length(), 1e-4 * c.area) << label << ", cut " << k + 1 << ": not closed";
        EXPECT_LE(c.volume, volume + 1e-5 * std::fabs(volume)) << label << ", cut " << k + 1 << ": grew";
        volume = c.volume;
        EXPECT_LE(counts[k], (k + 1) * counts[0] + 1) << label << ", cut " << k + 1;
    }
}

}  // namespace

TEST(CoarseMeshCuts, TwentyParallelPlanesGrowTheMeshLinearlyAndLeaveItClosed) {
    for (const Shape& shape : kShapes)
        for (Vector3 normal : {Vector3{0, 1, 0}, Vector3{0.3f, 1, 0.2f}}) {
            std::vector<Plane> planes;
            for (int i = 0; i < 20; ++i)
                planes.push_back({{0, shape.low + (shape.high - shape.low) * static_cast<float>(i + 1) / 22.f, 0}, normal});
            ExpectLinearAndClosed(shape, planes, std::string(shape.name) + (normal.x == 0 ? ", level" : ", tilted"));
        }
}

TEST(CoarseMeshCuts, OnePlaneAgainAndAgainLeavesOneCap) {
    for (const Shape& shape : kShapes)
        for (Vector3 normal : {Vector3{0, 1, 0}, Vector3{0.3f, 1, 0.2f}, Vector3{-0.2f, 0.9f, -0.4f}}) {
            const Plane plane{{0.05f, 0.4f * shape.low + 0.6f * shape.high, 0.02f}, normal};
            ExpectLinearAndClosed(shape, std::vector<Plane>(8, plane), std::string(shape.name) + ", same plane");
        }
}

TEST(CoarseMeshCuts, ThePlaneOfAFaceTakesItsPlaceOnce) {
    for (const Shape& shape : kShapes) {
        const auto mesh = shape.make();
        // The stone's flat faces are the caps of the cuts that shaved it.
        const std::vector<int>& list = mesh->Submesh(mesh->Submesh(1).empty() ? 0 : 1);
        for (std::size_t t = 0; t < 3; ++t) {
            // The plane of a face, the rest of the shape on its kept side.
            const Vector3 a = mesh->Positions()[static_cast<std::size_t>(list[3 * t])];
            const Vector3 b = mesh->Positions()[static_cast<std::size_t>(list[3 * t + 1])];
            const Vector3 c = mesh->Positions()[static_cast<std::size_t>(list[3 * t + 2])];
            const Plane plane{(a + b + c) / 3.f, -Vector3::Cross(b - a, c - a)};
            ExpectLinearAndClosed(shape, std::vector<Plane>(3, plane), std::string(shape.name) + ", face plane");
        }
    }
}
