// The grind button: holding it lowers the stone onto the grinder. It only
// sets the controller's class-level flag; the lowering itself is done by
// GameController every frame.
#pragma once

#include "platform/engine/scene/component.h"

class SharpButtonController final : public platform::Component {
public:
    std::unique_ptr<platform::Component> Clone() const override { return platform::CloneAs(*this); }
    const char* TypeName() const override { return "SharpButtonController"; }
    void OnUiPress() override;
    void OnUiRelease() override;
};
