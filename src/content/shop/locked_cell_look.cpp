// The shop cell's name and locked look, filled in from the catalogue.
#include "content/shop/locked_cell_look.h"

#include <algorithm>

#include "content/shop/shop_sprites.h"
#include "platform/engine/scene/scene_object.h"

namespace content {

void LockedCellLook::RemapReferences(const platform::CloneMap& map) {
    name = map.MapComponent(name);
    details = map.Map(details);
    silhouette = map.MapComponent(silhouette);
    rim = map.MapComponent(rim);
    speed = map.MapComponent(speed);
    speedTag = map.Map(speedTag);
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

float LockedCellLook::FittingFontSize(const std::string& text, float width, float largest) {
    // The game's bold face is about 0.64 of its size wide a letter, on
    // average over mixed case; a little under is safer than a clipped name.
    const float letters = static_cast<float>(text.size());
    if (letters <= 0 || width <= 0) return largest;
    return std::min(largest, width / (letters * 0.64f));
}

void LockedCellLook::Refresh() {
    auto* elem = Object().GetComponent<PolishShopMachineElem>();
    if (!elem || !catalogue || catalogue->PolishMachinesList.empty()) return;
    if (name && elem->Id >= 0 && static_cast<std::size_t>(elem->Id) < names.size()) {
        if (nameSize <= 0) nameSize = name->fontSize;
        name->text = names[static_cast<std::size_t>(elem->Id)];
        name->fontSize = FittingFontSize(name->text, nameWidth, nameSize);
    }
    if (details) details->SetActive(!elem->IsOpened);
    if (elem->IsOpened) return;
    const PolishMachineStruct& entry = catalogue->GetMachineConfigById(elem->Id);
    const int baseRadius = catalogue->PolishMachinesList.front().eraserRadius;
    if (silhouette) silhouette->sprite = SilhouetteOf(entry.ShopOpenedElemSprite, platform::Color::Hex(0x0b0d1f, 0.95f));
    if (rim) rim->sprite = SilhouetteOf(entry.ShopOpenedElemSprite, platform::Color::Hex(0xe9ecff, 0.75f));
    if (speed) {
        const std::string factor = SpeedFactor(entry.eraserRadius, baseRadius);
        speed->text = factor.empty() ? "" : factor + " FASTER";
        if (speedTag) speedTag->SetActive(!factor.empty());
    }
}

}  // namespace content
