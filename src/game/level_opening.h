// The beat between two levels: TAKE notes what the finished gem was worth,
// and the next level opens with a banner of its number and that gem's
// quality, which grows in, holds and fades while the player may already
// grind. It takes no time from the payout or the reload, and a restart or
// a fresh launch opens without it. A page that takes a new build between
// the two levels reloads and loses the note in memory: a stored copy brings
// the banner back there, and the build that leaves does not show it.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/ui/ui.h"
#include "platform/storage/preferences.h"

class LevelOpening final : public platform::Component {
public:
    const char* TypeName() const override { return "LevelOpening"; }
    void OnStart() override;
    void OnFrame() override;

    // TAKE of the level that ends: its gem's quality in percent and its
    // payout, kept in `prefs` as well until the banner has been shown.
    static void NoteFinishedGem(platform::Preferences& prefs, int qualityPercent, int payout);
    static void Forget();  // nothing to celebrate at the next opening
    // Once at launch, before the first scene: a page back in a new build it
    // took between two levels (`betweenLevels`) owes the opening the build
    // before did not finish showing; any other launch opens plainly.
    static void AtLaunch(platform::Preferences& prefs, bool betweenLevels);
    // The level that opens now is about to be played on by a new build (a
    // page reloading): it opens plainly here and leaves the banner owed.
    static void HoldForTheNextBuild();

    platform::SceneObject* banner = nullptr;  // hidden until a level opens after a payout
    platform::UiLabel* title = nullptr;    // "LEVEL n"
    platform::UiLabel* detail = nullptr;   // the last gem's quality and coins
    platform::UiGroupOpacity* fade = nullptr;
    float growSeconds = 0.25f, holdSeconds = 1.2f, fadeSeconds = 0.5f;

    bool Showing() const { return _showing; }
    float Age() const { return _age; }

private:
    void Done();
    static inline int _lastQuality = -1;  // outlives the scene: it is the level before's
    static inline int _lastPayout = 0;
    static inline bool _held = false;
    bool _showing = false;
    float _age = 0;
    float _titleSize = 0;
};
