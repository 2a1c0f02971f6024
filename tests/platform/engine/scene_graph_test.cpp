/*
 * Checks the vector, rotation, scene-graph and mesh rules that scene code relies on. Rotations and
 * poses are compared within a small tolerance, by world position or by what they do to a probe
 * vector, while shared meshes and child pointers must match exactly. The two scene-graph tests
 * keep a TestEngine alive and build a Scene of their own beside it, without registering or loading
 * it.
 */
#include <gtest/gtest.h>

#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/scene_object.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The cutoff lies between the two lengths: 0.00001 gives an exact zero vector, 0.00002 still gives
// a unit vector.
TEST(VectorRules, NormalizingATinyVectorGivesZeroAndLerpClamps) {
    EXPECT_EQ(Vector3(0.00001f, 0, 0).Normalized(), Vector3(0, 0, 0));
    ExpectNear(Vector3(0.00002f, 0, 0).Normalized(), {1, 0, 0});
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 2, 2}, 1.5f), Vector3(2, 2, 2));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 2, 2}, -1.f), Vector3(0, 0, 0));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {4, 8}, 0.25f), Vector2(1, 2));
}

TEST(Rotations, EulerAnglesRoundTripAndTurnCounterClockwiseAboutZ) {
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 1, 0});
    // Different Euler triples can mean the same rotation, so the turned probe vectors are
    // compared, not the angles.
    for (Vector3 e : {Vector3{9.4f, 0, 0}, Vector3{8.5f, 30, 0}, Vector3{10, 200, 45}}) {
        Quaternion q = Quaternion::Euler(e);
        ExpectNear(Quaternion::Euler(q.EulerAngles()) * Vector3{0.3f, 0.5f, 0.7f}, q * Vector3{0.3f, 0.5f, 0.7f});
    }
    Quaternion arc = Quaternion::FromToRotation({0, -1, 0}, {0, 0, -1});
    ExpectNear(arc * Vector3{0, -1, 0}, {0, 0, -1});
}

TEST(SceneGraph, ReparentingKeepsTheWorldPoseAndFindsChildren) {
    testing_support::TestEngine t;
    Scene scene("s");
    SceneObject& a = scene.CreateObject("a");
    a.SetLocalPosition({1, 2, 3});
    a.SetLocalEulerAngles({0, 90, 0});
    a.SetLocalScale({2, 2, 2});
    SceneObject& b = scene.CreateObject("b");
    b.SetLocalPosition({5, 0, 0});
    b.SetParent(&a, true);
    // Since a is scaled by 2, b's local scale has to become 0.5 for its world scale to stay 1.
    ExpectNear(b.Position(), {5, 0, 0});
    ExpectNear(b.LossyScale(), {1, 1, 1});
    EXPECT_EQ(a.FindChild("b"), &b);
    EXPECT_EQ(a.Child(0), &b);
    EXPECT_EQ(a.Child(1), nullptr);
    // The axis must be the world's: a's own z axis lies along world x after its 90 degree turn,
    // and turning about that would leave (1, 0, 0) where it was.
    b.Rotate({0, 0, 1}, 90, Space::World);
    ExpectNear(b.Rotation() * Vector3{1, 0, 0}, {0, 1, 0});
    b.SetParent(nullptr, true);
    ExpectNear(b.Position(), {5, 0, 0});
    EXPECT_EQ(scene.Roots().size(), 2u);
}

TEST(SceneGraph, CloneCopiesEngineComponentsAndSharesTheMesh) {
    testing_support::TestEngine t;
    Scene scene("s");
    SceneObject& tpl = scene.CreateObject("tpl");
    auto mesh = std::make_shared<Mesh>("m");
    tpl.AddComponent<MeshComponent>(mesh);
    tpl.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{std::make_shared<Material>()});
    tpl.AddChild("Clean").AddChild("Inner");
    SceneObject& copy = tpl.Clone(nullptr);
    EXPECT_EQ(copy.GetComponent<MeshComponent>()->mesh, mesh);
    ASSERT_NE(copy.FindChild("Clean"), nullptr);
    EXPECT_NE(copy.FindChild("Clean")->FindChild("Inner"), nullptr);
    // Instancing a material on the copy leaves the template's alone.
    copy.GetComponent<MeshRenderer>()->InstanceMaterial(0)->SetFloat("_Metallic", 0.5f);
    EXPECT_EQ(tpl.GetComponent<MeshRenderer>()->sharedMaterials[0]->GetFloat("_Metallic"), 0.f);
}

TEST(Mesh, BoundsFollowThePositionsAndGiveTheMeasure) {
    Mesh m;
    m.SetPositions({{-1, 0, 0}, {1, 2, 0}, {0, 0, 3}});
    // The bounds span 2, 2 and 3, so the measure is the sum of the squared sides, 17, with no root
    // taken.
    EXPECT_FLOAT_EQ(m.BoundsMeasure(), 4 + 4 + 9);
    m.SetPositions({});
    EXPECT_FLOAT_EQ(m.BoundsMeasure(), 0);
}

}  // namespace
