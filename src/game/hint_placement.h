// Keeps a hint clear of what it is about: its text in the band between the
// top controls and the stone (or the gem being polished), and its hand
// beside the stone rather than on it.
// The stone is taken as a sphere a little wider than its mesh's longest
// side, so a stone being turned does not make the hint jump, and at its
// resting height, so one lowered onto the wheel does not drag the hint down
// with it. Only moves widgets.
#pragma once

#include "game/game_controller.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"

class HintPlacement final : public platform::Component {
public:
    const char* TypeName() const override { return "HintPlacement"; }
    void OnFrame() override { Place(); }
    void Place();

    GameController* controller = nullptr;
    bool aboutGem = false;                 // false: the rough stone; true: the polished gem's target shape
    platform::SceneObject* hint = nullptr;  // the text block (a UiRect); moved up or down
    platform::SceneObject* hand = nullptr;  // optional, a child of the hint
    float topLimit = 200;  // reference pixels from the top that the controls keep
    float gap = 6;         // reference pixels between the hint and the stone

    // That sphere on the screen (pixels, origin bottom-left), `lift` units
    // of its parent higher than the stone is now.
    static platform::ScreenRect ScreenBounds(const platform::SceneObject& stone, float lift = 0);
};
