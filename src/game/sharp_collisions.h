// The grinder's contact detector, on the grinder's trigger volume. It tells
// the controller when the rough stone is on the grinder and cuts at once
// when the target shape inside touches it. It neither moves nor cuts by
// itself: the cut and its judgement are GameController::SharpStone.
#pragma once

#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/component.h"

class SharpCollisions final : public platform::Component {
public:
    static inline bool HasCollision = false;  // the stone is in the trigger; outlives the scene

    std::unique_ptr<platform::Component> Clone() const override { return platform::CloneAs(*this); }
    const char* TypeName() const override { return "SharpCollisions"; }
    void OnStart() override;
    void OnTriggerBegin(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerEnd(platform::Collider& other) override;
};
