// Class-level fields outlive scenes, and so they outlive tests: whatever one
// test leaves there (the live controller, the gem index, a contact flag, the
// hub's handlers, subscribers) would leak into the next. Every fixture that
// runs game code starts and ends with this one reset.
#pragma once

#include "game/game_controller.h"
#include "game/level_opening.h"
#include "game/object_clicker.h"
#include "game/sharp_collisions.h"
#include "polish/draw_lines2.h"
#include "polish/polish_machine.h"
#include "statistics/statistic.h"

namespace testing_support {

inline void ResetClassLevelState() {
    GameController::Instance.Reset();
    GameController::CurGemIndex = -1;
    GameController::MoveToGrinder = false;
    GameController::rotationChanged = false;
    SharpCollisions::HasCollision = false;
    LevelOpening::Forget();
    PolishMachine::Instance.Reset();
    DrawLines2::Instance.Reset();
    ObjectClicker::ClearSubscriptionsForTesting();
    Statistics::Statistic::ClearHandlersForTesting();
}

// For fixtures that are not a ::testing::Test: resets on the way in and out.
struct ClassLevelStateGuard {
    ClassLevelStateGuard() { ResetClassLevelState(); }
    ~ClassLevelStateGuard() { ResetClassLevelState(); }
    ClassLevelStateGuard(const ClassLevelStateGuard&) = delete;
    ClassLevelStateGuard& operator=(const ClassLevelStateGuard&) = delete;
};

}  // namespace testing_support
