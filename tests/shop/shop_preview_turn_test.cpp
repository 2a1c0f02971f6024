// The shop's machine preview turns under a drag, on top of its own slow spin.
#include <gtest/gtest.h>

#include <cmath>

#include "shop_fixture.h"

using namespace platform;

namespace {

class ShopPreview : public shop_test::ShopFixture {};

// The turn of an upright object about the vertical, in degrees.
float Yaw(const SceneObject& o) {
    Vector3 f = o.Rotation() * Vector3{0, 0, 1};
    return std::atan2(f.x, f.z) * 180.f / 3.14159265f;
}

TEST_F(ShopPreview, ADragTurnsTheMachineOnTopOfItsSpin) {
    Start(0);
    OpenShop();
    SceneObject& turntable = *t->Find("Turntable");
    // Half a screen width leftwards in the upper half: -90 degrees, plus the spin meanwhile.
    const float before = Yaw(turntable);
    t.Pointer(PointerAction::Down, 400, 300);
    Frames(1);
    for (int i = 1; i <= 6; ++i) {
        t.Pointer(PointerAction::Move, 400 - 45.f * static_cast<float>(i), 300);
        Frames(1);
    }
    t.Pointer(PointerAction::Up, 130, 300);
    Frames(1);
    const float spin = 40.f * 8.f / 64.f;  // eight frames at 40 degrees a second
    float turned = std::remainder(Yaw(turntable) - before, 360.f);
    EXPECT_NEAR(turned, -90.f + spin, 0.5f);
}

}  // namespace
