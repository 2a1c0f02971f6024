// What a shop cell tells the player: the machine's name on every cell, and
// while it is locked its dark silhouette on a pale disc, a small lock in the
// picture's corner and how much faster it polishes than the first machine.
// The price of an unlock is the unlock button's: it is the same for every
// locked cell. Sits on the cell template beside its PolishShopMachineElem
// and is cloned with it; it reads the catalogue the shop reads, and fills
// itself in again after every unlock (the cell may be owned now).
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    platform::UiLabel* name = nullptr;          // shown in both states
    platform::SceneObject* details = nullptr;  // everything below; hidden once the machine is owned
    platform::UiImage* silhouette = nullptr;
    platform::UiImage* rim = nullptr;          // a pale copy of the silhouette behind it
    platform::UiLabel* speed = nullptr;
    platform::SceneObject* speedTag = nullptr;  // the speed's backing, hidden with an empty speed
    std::vector<std::string> names;             // per machine id
    float nameWidth = 140;                      // reference pixels the name may take
    float nameSize = 0;                         // its largest font size; 0: the label's own

    // "x2.0" for a brush of `radius` against one of `baseRadius` (the area
    // it covers per stroke); "" when it is no faster.
    static std::string SpeedFactor(int radius, int baseRadius);
    // The font size at which `text` fits `width` (reference pixels), at
    // most `largest`: labels do not shrink by themselves.
    static float FittingFontSize(const std::string& text, float width, float largest);
};

}  // namespace content
