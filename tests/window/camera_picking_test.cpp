// The renderer draws with Camera::ViewProjection; picking uses
// ScreenPointToRay and WorldToScreenPoint. These must agree pixel for pixel,
// in the game's grinding pose and on other screen shapes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/scene.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// Checks that a camera's picking calls and its drawing matrix describe the same projection. For
// each pose, the fixture loads a small scene with a camera and a box, then sets the screen size
// and places the camera. The tests project world points by hand through the matrix and compare the
// pixels with what the ray and point conversions give. One test then casts such a ray at the box
// through the physics.
struct Pose {
    const char* name;  // what the case is called in the test list
    Vector2 screen;
    Vector3 position;
    Vector3 euler;
};

// What gtest prints for a case instead of its bytes.
void PrintTo(const Pose& pose, std::ostream* out) { *out << pose.name; }

const Pose kPoses[] = {
    {"Grinding", {540, 960}, {0, 3.85f, -10}, {9.4f, 0, 0}},
    {"Polishing", {540, 960}, {0, 4.05f, -10}, {8.5f, 0, 0}},
    {"TallPhone", {1080, 2340}, {0, 3.85f, -10}, {9.4f, 0, 0}},
    {"LandscapeTurnedAndRolled", {960, 540}, {2, 1, -5}, {-20, 35, 10}},
};

class CameraPicking : public ::testing::TestWithParam<Pose> {
protected:
    void SetUp() override {
        // The scene callback fills in `camera`, so the pose can be applied only after LoadScene.
        t->RegisterScene("cam", [this](Scene& s) {
            SceneObject& o = s.CreateObject("Main Camera");
            camera = &o.AddComponent<Camera>();
            SceneObject& box = s.CreateObject("Box");
            box.AddComponent<BoxCollider>().size = {1, 1, 1};
        });
        t->LoadScene("cam");
        t->SetScreenSize(GetParam().screen);
        camera->Object().SetLocalPosition(GetParam().position);
        camera->Object().SetLocalEulerAngles(GetParam().euler);
    }
    // Pixel position of a world point as the GPU computes it from the matrix.
    Vector2 DrawnAt(Vector3 w, float* clipW = nullptr) const {
        // Row 2 is left out because depth does not affect the pixel. Dividing by cw gives -1 to 1,
        // mapped to 0 to the screen size with y up: on a 540x960 screen, (0, 0.5) lands at (270,
        // 720).
        const Matrix4 m = camera->ViewProjection(GetParam().screen);
        float x = m.At(0, 0) * w.x + m.At(0, 1) * w.y + m.At(0, 2) * w.z + m.At(0, 3);
        float y = m.At(1, 0) * w.x + m.At(1, 1) * w.y + m.At(1, 2) * w.z + m.At(1, 3);
        float cw = m.At(3, 0) * w.x + m.At(3, 1) * w.y + m.At(3, 2) * w.z + m.At(3, 3);
        if (clipW) *clipW = cw;
        Vector2 s = GetParam().screen;
        return {(x / cw * 0.5f + 0.5f) * s.x, (y / cw * 0.5f + 0.5f) * s.y};
    }
    testing_support::TestEngine t;
    Camera* camera = nullptr;
};

TEST_P(CameraPicking, EveryPointOnAPickingRayIsDrawnAtThePixelItWasCastFrom) {
    Vector2 s = GetParam().screen;
    for (float fx : {0.f, 0.13f, 0.5f, 0.77f, 1.f})
        for (float fy : {0.f, 0.31f, 0.5f, 0.9f, 1.f}) {
            Vector2 pixel{fx * s.x, fy * s.y};
            Ray ray = camera->ScreenPointToRay(pixel, s);
            for (float d : {0.5f, 10.f, 80.f}) {
                float w = 0;
                Vector2 drawn = DrawnAt(ray.At(d), &w);
                // A point mirrored through the eye divides to the same pixel, so the pixel checks
                // alone would miss a ray pointing backwards.
                EXPECT_GT(w, 0.f) << "behind the camera";
                EXPECT_NEAR(drawn.x, pixel.x, 0.02f) << fx << "," << fy << " at " << d;
                EXPECT_NEAR(drawn.y, pixel.y, 0.02f) << fx << "," << fy << " at " << d;
            }
        }
}

TEST_P(CameraPicking, WorldToScreenMatchesTheDrawnPixelAndScreenToWorldInvertsIt) {
    Vector2 s = GetParam().screen;
    Vector3 eye = camera->Object().Position();
    Quaternion r = camera->Object().Rotation();
    for (Vector3 local : {Vector3{0, 0, 5}, Vector3{1.5f, -0.7f, 9}, Vector3{-2, 1, 30}}) {
        Vector3 world = eye + r * local;
        Vector3 screen = camera->WorldToScreenPoint(world, s);
        Vector2 drawn = DrawnAt(world);
        EXPECT_NEAR(screen.x, drawn.x, 0.02f);
        EXPECT_NEAR(screen.y, drawn.y, 0.02f);
        // screen.z is depth along the view axis, not distance from the eye: the last point is
        // about 30.08 away but must give 30.
        EXPECT_NEAR(screen.z, local.z, 1e-3f);
        Vector3 back = camera->ScreenToWorldPoint(screen, s);
        // The allowance grows with depth, from 0.01 at 5 to 0.06 at 30, since a given pixel error
        // spans more world space further away.
        EXPECT_NEAR(Vector3::Distance(back, world), 0.f, 2e-3f * local.z);
    }
}

// If matrix and picking were flipped alike, they would still agree with each other; this pins the
// directions themselves.
TEST_P(CameraPicking, TheImageIsNotMirroredRightIsRightAndUpIsUp) {
    Vector2 s = GetParam().screen;
    Vector3 eye = camera->Object().Position();
    Quaternion r = camera->Object().Rotation();
    Vector2 ahead = DrawnAt(eye + r * Vector3{0, 0, 10});
    EXPECT_NEAR(ahead.x, s.x / 2, 0.05f);
    EXPECT_NEAR(ahead.y, s.y / 2, 0.05f);
    EXPECT_GT(DrawnAt(eye + r * Vector3{1, 0, 10}).x, ahead.x + 1);
    EXPECT_GT(DrawnAt(eye + r * Vector3{0, 1, 10}).y, ahead.y + 1);
}

TEST_P(CameraPicking, ARayThroughTheDrawnCentreOfABoxHitsItsNearFace) {
    Vector2 s = GetParam().screen;
    Vector3 eye = camera->Object().Position();
    Quaternion r = camera->Object().Rotation();
    SceneObject* box = t->Find("Box");
    Vector3 centre = eye + r * Vector3{0.8f, -0.5f, 12};
    box->SetPosition(centre);
    box->SetRotation(r);  // its near face looks straight at the camera
    Vector3 screen = camera->WorldToScreenPoint(centre, s);
    RaycastHit hit;
    ASSERT_TRUE(t->Raycast(camera->ScreenPointToRay({screen.x, screen.y}, s), 100.f, hit));
    EXPECT_EQ(hit.object, box);
    // The ray meets the near face plane (0.5 in front of the centre along the view axis) slanted.
    Vector3 dir = (centre - eye).Normalized();
    // Dividing by the cosine turns 0.5 of depth into length along the slanted ray: here about 0.5
    // / 0.997 = 0.5015.
    Vector3 nearFace = centre - dir * (0.5f / Vector3::Dot(dir, r * Vector3::Forward()));
    EXPECT_NEAR(Vector3::Distance(hit.point, nearFace), 0.f, 0.002f);
    // A side face would give a dot product near 0, so this also proves which face was hit.
    EXPECT_LT(Vector3::Dot(hit.normal, r * Vector3::Forward()), -0.99f);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraPicking, ::testing::ValuesIn(kPoses),
                         [](const ::testing::TestParamInfo<Pose>& info) { return std::string(info.param.name); });

}  // namespace
