// The grinding stage as drawn: the lens that keeps the grinder's width in
// view on tall phones and lets go of the camera when the grinder goes, and
// the round-lit sides of the wheel and its hub.
#include <gtest/gtest.h>

#include <cmath>

#include "content/shapes.h"
#include "platform/engine/scene/camera.h"
#include "support/game_fixture.h"

namespace {

using platform::Vector3;

TEST(RoundSide, CarriesTheCurvesNormalsAndFlatCaps) {
    auto mesh = content::CylinderMesh("Round Side Test", 1.5f, 0.4f, content::Axis::Y, 12, true);
    const auto& pos = mesh->Positions();
    const auto& nrm = mesh->Normals();
    ASSERT_EQ(pos.size(), nrm.size());
    int sides = 0;
    for (std::size_t i = 0; i < pos.size(); ++i) {
        const Vector3 p = pos[i], n = nrm[i];
        const bool onCap = std::fabs(n.y) > 0.5f;
        if (onCap) {
            EXPECT_NEAR(std::fabs(n.y), 1.f, 1e-5f);
            EXPECT_NEAR(p.y * n.y, 0.2f, 1e-5f) << "a cap's normal points away from the part";
            continue;
        }
        // Every side vertex looks straight out from the axis through itself.
        ++sides;
        const Vector3 radial = Vector3{p.x, 0, p.z}.Normalized();
        EXPECT_NEAR(Vector3::Dot(n, radial), 1.f, 1e-5f) << "vertex " << i;
    }
    EXPECT_EQ(sides, 12 * 6);
}

class StageLens : public testing_support::GameFixture {
protected:
    // Half the view's width at unit distance: what decides how wide the grinder looks.
    float HalfWidth() {
        platform::Camera* cam = t->MainCamera();
        const platform::Vector2 s = t->ScreenSize();
        const float aspect = s.x / s.y;
        return std::tan(cam->VerticalFieldOfView(aspect) * 0.5f * 3.14159265f / 180.f) * aspect;
    }
    float GrindingHalfWidth(platform::Vector2 screen) {
        t->SetScreenSize(screen);
        StartLevel();
        Frames(3);
        return HalfWidth();
    }
};

TEST_F(StageLens, TallPhonesKeepTheWidthOfSixteenByNine) {
    const float wide = GrindingHalfWidth({540, 960});
    EXPECT_FLOAT_EQ(t->MainCamera()->fieldOfView, 40.f) << "16:9 keeps the stage's own lens";
    for (platform::Vector2 tall : {platform::Vector2{390, 844}, platform::Vector2{1080, 2400}})
        EXPECT_NEAR(GrindingHalfWidth(tall), wide, 1e-4f) << tall.x << "x" << tall.y;
    // A wider screen than 16:9 shows more, never less.
    EXPECT_GE(GrindingHalfWidth({768, 1024}), wide);
}

TEST_F(StageLens, LeavesTheCameraWithTheGrinder) {
    GrindingHalfWidth({1080, 2400});
    ASSERT_GT(t->MainCamera()->fieldOfView, 40.f);
    Gc().InitPolishStep();
    EXPECT_FLOAT_EQ(t->MainCamera()->fieldOfView, 40.f) << "polishing and selling keep the plain lens";
    Frames(3);
    EXPECT_FLOAT_EQ(t->MainCamera()->fieldOfView, 40.f);
}

}  // namespace
