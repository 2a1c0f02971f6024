// The pad under the finger: over one recorded rub across the spinning gem,
// every machine model's pad is drawn where the brush erases, while the
// machine's node keeps its offset from the finger and its turn onto the
// surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content/polishing/polishing_data.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "polish/polish_machine.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"

namespace {

using platform::PointerAction;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// A finger's path in window pixels (y down), one point per 1/64 s frame:
// a zigzag across the gem's middle, sideways and up and down.
std::vector<Vector2> RecordedRub(Vector2 centre, float rx, float ry) {
    // The points are built once per machine from the same formula, so each model is judged on the
    // same finger movement.
    std::vector<Vector2> path;
    for (int frame = 0; frame < 192; ++frame) {
        // t runs from 0 to about 2.98 s, so x makes a little over three full swings (20.6 rad)
        // while y makes just over one (6.9 rad). Frame 0 lies exactly on the centre, where the
        // finger goes down.
        float t = static_cast<float>(frame) / 64.f;
        path.push_back({centre.x + rx * std::sin(t * 6.9f), centre.y + ry * std::sin(t * 2.3f)});
    }
    return path;
}

TEST(PadUnderFinger, EveryMachinesPadStaysOnTheErasePointThroughARub) {
    const std::size_t machines = content::PolishingDataFile().machines.size();
    // Keeps the loop below from passing with too few machines to compare.
    ASSERT_GE(machines, 2u);
    content::Tunables tunables = content::Tunables::Load(content::DefaultAssetsDir());
    for (std::size_t id = 0; id < machines; ++id) {
        SCOPED_TRACE("machine " + std::to_string(id));
        // Runs after the previous pass's engine is gone and before the next one is built, so no
        // class-level state crosses between machines.
        testing_support::ResetClassLevelState();
        testing_support::TestEngine t;
        testing_support::StartGameScene(t, tunables);
        GameController& gc = *GameController::Instance.Get();
        gc.InitPolishStep();
        t.Frames(1, 1.f / 64);
        PolishMachine& machine = *t->Find("PolishMachine")->GetComponent<PolishMachine>();
        // Both fields must be set before InitPolishMachine, which then shows this catalogue entry
        // instead of the one stored in the preferences.
        machine.GetCurMachineFromEditor = true;
        machine.CurrentMachine = static_cast<int>(id);
        machine.InitPolishMachine();

        const Vector2 screen = t->ScreenSize();
        auto window = [&](Vector3 world) {
            Vector3 s = t->MainCamera()->WorldToScreenPoint(world, screen);
            // Screen points count y upwards but the pointer counts it downwards: on a 960 px tall
            // screen, 700 becomes 260.
            return Vector2{s.x, screen.y - s.y};
        };
        Vector2 c = window(gc.stoneReference->Position());
        // Both reaches come from the width, so the zigzag keeps its shape on any aspect; 540 px
        // gives about 119 px sideways and 54 px up and down.
        std::vector<Vector2> rub = RecordedRub(c, screen.x * 0.22f, screen.x * 0.1f);

        float worst = 0, steepest = 0;
        int onGem = 0;
        t.Pointer(PointerAction::Down, rub[0].x, rub[0].y);
        for (Vector2 finger : rub) {
            t.Pointer(PointerAction::Move, finger.x, finger.y);
            // The frame must run between the move and the ray cast, so that the node and the
            // spinning gem are compared in the pose they share at its end.
            t.Frames(1, 1.f / 64);
            platform::Ray ray = t->MainCamera()->ScreenPointToRay({finger.x, screen.y - finger.y});
            platform::RaycastHit hit;
            // Frames off the gem have no erase point to compare; the onGem check below ensures
            // that enough frames remain.
            if (!t->Raycast(ray, 1000.f, hit) || hit.Tag() != "Player") continue;
            ++onGem;
            SceneObject* pad = machine.CurrentMachineGO->FindChild("Body")->FindChild("Pad");
            Vector2 drawn = window(pad->Position()), erased = window(hit.point);
            worst = std::max(worst, std::hypot(drawn.x - erased.x, drawn.y - erased.y));

            // The node itself: at the offset from the finger's point, turned onto the normal.
            SceneObject& node = machine.Object();
            // Solves for the distance at which the ray reaches the node's own z plane: from z -10
            // with direction z 1 to a node at -1 it is 9. The offset holds in that plane, not on
            // the gem's surface.
            Vector3 atNode = ray.At((node.Position().z - ray.origin.z) / ray.direction.z);
            EXPECT_NEAR(node.Position().x - atNode.x, machine.mouseOffsetX, 1e-3f);
            EXPECT_NEAR(node.Position().y - atNode.y, machine.mouseOffsetY, 1e-3f);
            // A horizontal machine works along its local -z, the others along -y. A dot product
            // above 0.999 allows about 2.6 degrees between that axis and the normal.
            Vector3 axis = machine.IsHorizontalMachine() ? Vector3{0, 0, -1} : Vector3{0, -1, 0};
            Vector3 turned = node.Rotation() * axis;
            EXPECT_GT(Vector3::Dot(turned, hit.normal), 0.999f);
            // -normal.z is the cosine of the tilt from the view along +z, so 0.9 gives about 26
            // degrees. The clamp keeps a rounding excess over 1 from turning acos into NaN.
            steepest = std::max(steepest, std::acos(std::clamp(-hit.normal.z, -1.f, 1.f)) * 57.2958f);
        }
        t.Pointer(PointerAction::Up, rub.back().x, rub.back().y);
        std::printf("machine %zu: pad at most %.2f px from the erase point over %d frames on the gem "
                    "(normals up to %.0f degrees off the view)\n",
                    id, worst, onGem, steepest);
        EXPECT_GT(onGem, 120) << "the rub stays on the gem";
        EXPECT_GT(steepest, 25.f) << "the rub crosses tilted facets, where a misplaced pivot shows";
        EXPECT_LE(worst, 3.f);
    }
    testing_support::ResetClassLevelState();
}

}  // namespace
