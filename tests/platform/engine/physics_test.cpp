// Trigger contacts and ray casts of the 3D physics against the headless
// engine: what each side is told, in which order, and what a ray reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// A closed axis-aligned box of 12 triangles, wound outwards.
std::shared_ptr<Mesh> BoxMesh(Vector3 half) {
    platform::VertexList<Vector3> p;
    for (int i = 0; i < 8; ++i)
        p.push_back({(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
    std::vector<int> t{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto m = std::make_shared<Mesh>("box");
    m->SetPositions(p);
    m->SetNormals(platform::VertexList<Vector3>(8, Vector3{0, 1, 0}));
    m->SetUvs(platform::VertexList<Vector2>(8));
    m->SetSubmesh(0, t);
    return m;
}

struct Recorder final : Component {
    std::vector<std::string>* log = nullptr;
    std::string who;
    void OnTriggerBegin(Collider& c) override { log->push_back(who + " begin " + c.Object().Name()); }
    void OnTriggerStay(Collider& c) override { log->push_back(who + " stay " + c.Object().Name()); }
    void OnTriggerEnd(Collider& c) override { log->push_back(who + " end " + c.Object().Name()); }
};

struct Fixture : ::testing::Test {
    testing_support::TestEngine te;
    std::vector<std::string> log;
    SceneObject* trigger = nullptr;
    SceneObject* rock = nullptr;

    void SetUp() override {
        te->RegisterScene("T", [this](Scene& s) {
            trigger = &s.CreateObject("trigger");
            auto& box = trigger->AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {0.2f, 0.2f, 0.2f};
            auto& r1 = trigger->AddComponent<Recorder>();
            r1.log = &log;
            r1.who = "T";
            rock = &s.CreateObject("rock");
            rock->AddComponent<MeshComponent>(BoxMesh({1, 1, 1}));
            rock->AddComponent<MeshCollider>();
            auto& r2 = rock->AddComponent<Recorder>();
            r2.log = &log;
            r2.who = "R";
        });
        te->LoadScene("T");
    }
    void Step() { te->GetPhysics().StepContacts(*te->ActiveScene()); }
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

}  // namespace

TEST_F(Fixture, BoxMovingThroughAMeshWallBeginsStaysAndEndsOnBothSides) {
    // The wall x = -1 is crossed while the box's centre is within 0.1 of it;
    // inside the closed mesh there are no triangles to touch.
    struct Case {
        float x;
        std::vector<std::string> expected;
    } cases[] = {
        {-1.5f, {}},
        {-1.09f, {"T begin rock", "R begin trigger"}},
        {-1.f, {"T stay rock", "R stay trigger"}},
        {-0.91f, {"T stay rock", "R stay trigger"}},
        {-0.5f, {"T end rock", "R end trigger"}},
        {0.95f, {"T begin rock", "R begin trigger"}},
        {2.f, {"T end rock", "R end trigger"}},
        {3.f, {}},
    };
    for (const Case& c : cases) {
        trigger->SetLocalPosition({c.x, 0.3f, 0.2f});
        Step();
        EXPECT_EQ(Take(), c.expected) << "at x = " << c.x;
    }
}

TEST_F(Fixture, TurnedAndScaledTriggerIsTestedAsItsExactBox) {
    // A long thin box turned by 45 degrees.
    trigger->SetLocalScale({10, 1, 1});  // 2 x 0.2 x 0.2
    trigger->SetLocalEulerAngles({0, 0, 45});
    // Passing the corner (-1, 1) at 0.42 from its long axis: its bounds
    // cover the top face, the box itself does not.
    trigger->SetLocalPosition({-1.3f, 1.3f, 0});
    Step();
    EXPECT_TRUE(Take().empty());
    trigger->SetLocalPosition({-1.05f, 1.05f, 0});  // 0.07 from the axis, within the half width 0.1
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"T begin rock", "R begin trigger"}));
}

TEST_F(Fixture, ReplacedOrEditedMeshIsFollowedAtOnce) {
    trigger->SetLocalPosition({-1.f, 0, 0});
    Step();
    Take();

    // A collider rebuilt on a mesh that no longer reaches the wall: the old
    // pair ends as soon as the old collider goes, the new one touches nothing.
    auto* old = rock->GetComponent<MeshCollider>();
    rock->GetComponent<MeshComponent>()->mesh = BoxMesh({0.5f, 0.5f, 0.5f});
    te->Destroy(*old);
    rock->AddComponent<MeshCollider>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"T end rock"}));
    Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(te->GetPhysics().ContactCount(), 0u);

    // Editing the collider's mesh in place is seen by the next step.
    auto mesh = rock->GetComponent<MeshComponent>()->mesh;
    auto grown = BoxMesh({1, 1, 1});
    mesh->SetPositions(grown->Positions());
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"T begin rock", "R begin trigger"}));
}

TEST_F(Fixture, HiddenObjectOrDestroyedTriggerEndsTheContact) {
    trigger->SetLocalPosition({1.f, 0, 0});
    Step();
    Take();
    rock->Hide();
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"T end rock"}));  // hidden components are not called
    rock->Show();
    Step();
    Take();
    te->Destroy(*trigger);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R end trigger"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST(PhysicsRaycast, ReportsTextureCoordinateNormalTagAndNearestHit) {
    testing_support::TestEngine te;
    SceneObject* quad = nullptr;
    te->RegisterScene("R", [&](Scene& s) {
        // One triangle in its own xy plane with distinct corner coordinates.
        auto m = std::make_shared<Mesh>("tri");
        m->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
        m->SetUvs({{0.1f, 0.2f}, {0.9f, 0.2f}, {0.1f, 0.8f}});
        m->SetSubmesh(0, {0, 1, 2});
        quad = &s.CreateObject("quad");
        quad->SetTag("Player");
        quad->AddComponent<MeshComponent>(m);
        quad->AddComponent<MeshCollider>();
        // Turned, scaled and moved: the hit must be mapped back exactly.
        quad->SetLocalPosition({2, 1, 5});
        quad->SetLocalEulerAngles({0, 30, 0});
        quad->SetLocalScale({2, 4, 1});
        auto& blocker = s.CreateObject("blocker");
        blocker.SetLocalPosition({0, 0, 20});
        blocker.AddComponent<BoxCollider>().size = {50, 50, 1};
    });
    te->LoadScene("R");

    // The local point with barycentric weights 0.2 (corner 1) and 0.3 (corner 2).
    Vector3 target = quad->TransformPoint({0.2f, 0.3f, 0});
    Vector3 origin{0, 0, -10};
    Ray ray{origin, (target - origin).Normalized()};
    RaycastHit hit;
    ASSERT_TRUE(te->Raycast(ray, 100, hit));
    EXPECT_EQ(hit.object, quad);
    EXPECT_EQ(hit.Tag(), "Player");
    EXPECT_NEAR(hit.distance, Vector3::Distance(origin, target), 1e-4f);
    EXPECT_NEAR(hit.textureCoord.x, 0.1f + 0.8f * 0.2f, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.y, 0.2f + 0.6f * 0.3f, 1e-5f);
    Vector3 faceNormal = quad->TransformDirection({0, 0, 1});
    EXPECT_NEAR(std::fabs(Vector3::Dot(hit.normal, faceNormal)), 1.f, 1e-5f);
    EXPECT_LT(Vector3::Dot(hit.normal, ray.direction), 0.f);

    // Beside the triangle the box behind it is hit; short of it, nothing.
    Ray beside{origin, Vector3{0, 0, 1}};
    ASSERT_TRUE(te->Raycast(beside, 100, hit));
    EXPECT_EQ(hit.object->Name(), "blocker");
    EXPECT_NEAR(hit.distance, 29.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-5f);
    EXPECT_FALSE(te->Raycast(beside, 29.f, hit));
    quad->Hide();
    ASSERT_TRUE(te->Raycast(ray, 100, hit));
    EXPECT_EQ(hit.object->Name(), "blocker");
}
