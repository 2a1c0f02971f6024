// A strip across the top of every screen while progress cannot be saved
// (read-only save, full disk, a save locked by another program): the player
// learns it at once instead of finding a fresh game next time. Lives in the
// application scene, so it survives level reloads; hidden while saves work.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"

class SaveProblemBanner final : public platform::Component {
public:
    std::unique_ptr<platform::Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "SaveProblemBanner"; }
    void OnFrame() override;

    platform::SceneObject* strip = nullptr;  // shown while there is a problem
    platform::UiLabel* message = nullptr;

    // The banner's text for a problem: short enough for a phone's width.
    static std::string TextFor(const std::string& problem);

private:
    std::string _shown;
};
