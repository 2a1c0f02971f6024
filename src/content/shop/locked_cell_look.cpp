#include "content/shop/locked_cell_look.h"

#include "content/shop/shop_sprites.h"
#include "platform/engine/scene/scene_object.h"

namespace content {

void LockedCellLook::RemapReferences(const platform::CloneMap& map) {
    details = map.Map(details);
    silhouette = map.MapComponent(silhouette);
    brush = map.MapComponent(brush);
    speed = map.MapComponent(speed);
    price = map.MapComponent(price);
}

void LockedCellLook::OnStart() {
    if (shop)
        shop->NewCurMachineOpened().Join([self = platform::Ref<LockedCellLook>(this)] {
            if (LockedCellLook* look = self.Get()) look->Refresh();
        });
    Refresh();
}

std::string LockedCellLook::SpeedFactor(int radius, int baseRadius) {
    if (baseRadius <= 0 || radius <= baseRadius) return "";
    // Tenths, rounded, in whole numbers: the same text on every build.
    const long long base2 = static_cast<long long>(baseRadius) * baseRadius;
    const long long tenths = (static_cast<long long>(radius) * radius * 10 + base2 / 2) / base2;
    return "x" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void LockedCellLook::Refresh() {
    auto* elem = Object().GetComponent<PolishShopMachineElem>();
    if (!elem || !catalogue || catalogue->PolishMachinesList.empty()) return;
    if (details) details->SetActive(!elem->IsOpened);
    if (elem->IsOpened) return;
    const PolishMachineStruct& entry = catalogue->GetMachineConfigById(elem->Id);
    const int baseRadius = catalogue->PolishMachinesList.front().eraserRadius;
    if (silhouette) silhouette->sprite = SilhouetteOf(entry.ShopOpenedElemSprite, platform::Color::Hex(0x0b0d1f, 0.92f));
    if (brush) brush->text = "BRUSH " + std::to_string(entry.eraserRadius);
    if (speed) {
        const std::string factor = SpeedFactor(entry.eraserRadius, baseRadius);
        speed->text = factor.empty() ? "" : factor + " FASTER";
    }
    if (price) price->text = std::to_string(catalogue->GetCurMachinePrice());
}

}  // namespace content
