// On every coin: its flight animation calls OnFlightStart when the coin sets
// off (the random offset goes, so the whole coin follows the path) and
// OnFlightEnd when it arrives (the spawner hears of it, the coin goes).
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/lifetime.h"
#include "platform/engine/scene/named_operation.h"
#include "platform/engine/scene/scene_object.h"

class CoinsSpawner;

class CoinAnimationEvents final : public platform::Component {
public:
    std::unique_ptr<platform::Component> Clone() const override { return platform::CloneAs(*this); }
    const char* TypeName() const override { return "CoinAnimationEvents"; }
    void OnStart() override;
    std::span<const platform::NamedOperation> Operations() const override;

    void OnFlightStart();
    void OnFlightEnd();

    platform::Ref<CoinsSpawner> spawner;  // told when the coin lands; may be empty

private:
    platform::SceneObject* _childTransform = nullptr;
};
