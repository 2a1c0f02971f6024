// The beat between two levels: TAKE notes what the finished gem was worth,
// and the next level opens with a banner of its number and that gem's
// quality, which grows in, holds and fades while the player may already
// grind. It takes no time from the payout or the reload, and a restart or
// a fresh launch opens without it.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/ui/ui.h"

class LevelOpening final : public platform::Component {
public:
    const char* TypeName() const override { return "LevelOpening"; }
    void OnStart() override;
    void OnFrame() override;

    // TAKE of the level that ends: its gem's quality in percent and its payout.
    static void NoteFinishedGem(int qualityPercent, int payout);
    static void Forget();  // nothing to celebrate at the next opening

    platform::SceneObject* banner = nullptr;  // hidden until a level opens after a payout
    platform::UiLabel* title = nullptr;    // "LEVEL n"
    platform::UiLabel* detail = nullptr;   // the last gem's quality and coins
    platform::UiGroupOpacity* fade = nullptr;
    float growSeconds = 0.25f, holdSeconds = 1.2f, fadeSeconds = 0.5f;

    bool Showing() const { return _showing; }
    float Age() const { return _age; }

private:
    static inline int _lastQuality = -1;  // outlives the scene: it is the level before's
    static inline int _lastPayout = 0;
    bool _showing = false;
    float _age = 0;
    float _titleSize = 0;
};
