// What a locked shop cell tells the player: the machine's dark silhouette,
// what it does better (its brush, and how much faster it polishes than the
// first machine), and what the next unlock costs. Sits on the cell template
// beside its PolishShopMachineElem and is cloned with it; it reads the
// catalogue the shop reads, and fills itself in again after every unlock
// (the price goes up, the cell may be owned now).
#pragma once

#include <memory>
#include <string>

#include "platform/engine/scene/component.h"
#include "platform/engine/ui/ui.h"
#include "shop/polish_machine_logic.h"
#include "shop/polish_shop_controller.h"
#include "shop/polish_shop_machine_elem.h"

namespace content {

class LockedCellLook final : public platform::Component {
public:
    const char* TypeName() const override { return "LockedCellLook"; }
    std::unique_ptr<platform::Component> Clone() const override { return platform::CloneAs(*this); }
    void RemapReferences(const platform::CloneMap& map) override;
    void OnStart() override;
    void Refresh();

    PolishMachineLogic* catalogue = nullptr;
    PolishShopController* shop = nullptr;
    platform::SceneObject* details = nullptr;  // everything below; hidden once the machine is owned
    platform::UiImage* silhouette = nullptr;
    platform::UiLabel* brush = nullptr;
    platform::UiLabel* speed = nullptr;
    platform::UiLabel* price = nullptr;

    // "x2.0" for a brush of `radius` against one of `baseRadius` (the area
    // it covers per stroke); "" when it is no faster.
    static std::string SpeedFactor(int radius, int baseRadius);
};

}  // namespace content
