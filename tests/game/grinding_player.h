// A scripted player for the grinding step of the real game scene: drags to
// turn the stone, releases to lower it, holds the grind button, and waits
// for the stone to come back up. Only pointer events reach the game.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "support/game_fixture.h"

namespace grinding_support {

class GrindingPlayer {
public:
    explicit GrindingPlayer(testing_support::TestEngine& te) : te_(te) {}

    GameController& Gc() { return *GameController::Instance.Get(); }
    float StoneY() { return Gc().stone->LocalPosition().y; }
    bool PolishShown() { return Gc().polishButton->Object().ActiveSelf(); }
    bool FailShown() { return Gc().FailScreenGO->ActiveSelf(); }
    bool Over() { return PolishShown() || FailShown(); }

    void Frame() { te_.Frames(1, 1.f / 64.f); }

    // A vertical drag on the right half of the screen: `pixels` down the
    // screen turns the stone clockwise by pixels * 180 / width degrees.
    void Drag(float pixels) {
        const float x = 430, y0 = 330;
        te_.Pointer(platform::PointerAction::Down, x, y0);
        Frame();
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            te_.Pointer(platform::PointerAction::Move, x, y0 + pixels * static_cast<float>(i) / steps);
            Frame();
        }
        te_.Pointer(platform::PointerAction::Up, x, y0 + pixels);
        Frame();
    }

    // Holds the grind button until the stone starts rising or `maxFrames`
    // pass, then lets go.
    void HoldGrind(int maxFrames = 2000) {
        auto r = platform::UiSystem::RectOf(*Gc().grindButton, te_->ScreenSize());
        float x = r.Center().x, yDown = te_->ScreenSize().y - r.Center().y;
        te_.Pointer(platform::PointerAction::Down, x, yDown);
        Frame();
        float last = StoneY();
        for (int i = 0; i < maxFrames && !Over(); ++i) {
            Frame();
            if (StoneY() > last) break;
            last = StoneY();
        }
        te_.Pointer(platform::PointerAction::Up, x, yDown);
        Frame();
    }

    // Lets the stone go down and come back to its rest height.
    void WaitForRest(int maxFrames = 4000) {
        for (int i = 0; i < maxFrames && !Over(); ++i) {
            Frame();
            if (!GameController::MoveToGrinder && StoneY() >= GameController::RestingStoneHeight()) return;
        }
    }

    // Turns by `degrees` between cuts, each drag released to lower the stone.
    int GrindAllAround(float degrees, int maxCycles) {
        int cycles = 0;
        float px = degrees * te_->ScreenSize().x / 180.f;
        while (!Over() && cycles < maxCycles) {
            Drag(px);
            WaitForRest();
            ++cycles;
        }
        return cycles;
    }

    int GrindOneSide(int maxCycles) {
        int cycles = 0;
        while (!Over() && cycles < maxCycles) {
            HoldGrind();
            WaitForRest();
            ++cycles;
        }
        return cycles;
    }

private:
    testing_support::TestEngine& te_;
};

}  // namespace grinding_support
