// The unlock's moment, from the shop's events.
#include "content/shop/unlock_celebration.h"

#include <algorithm>
#include <cmath>

#include "content/shop/locked_cell_look.h"
#include "platform/engine/engine.h"

namespace content {

using platform::SceneObject;

namespace {

std::vector<int> OwnedCells(const PolishShopController& shop) {
    std::vector<int> ids;
    for (const PolishShopMachineElem* e : shop.polishElemList)
        if (e->IsOpened) ids.push_back(e->Id);
    return ids;
}

}  // namespace

void UnlockCelebration::OnStart() {
    if (!shop) return;
    // Before any unlock of this shop: the press stores the purchase at once.
    if (catalogue) _known = catalogue->GetOpenedPolishMachinesList();
    platform::Ref<UnlockCelebration> self = this;
    shop->NewCurMachineOpened().Join([self] {
        if (UnlockCelebration* c = self.Get()) c->Celebrate();
    });
    // Another machine made current: the preview is the shop's again.
    shop->CurMachineChanged().Join([self] {
        if (UnlockCelebration* c = self.Get()) c->EndShowcase();
    });
    shop->ShopClosed().Join([self] {
        if (UnlockCelebration* c = self.Get()) c->_age = c->seconds;
    });
}

void UnlockCelebration::Celebrate() {
    if (!shop || !catalogue) return;
    std::vector<int> owned = OwnedCells(*shop);
    int id = -1;
    for (int o : owned)
        if (std::find(_known.begin(), _known.end(), o) == _known.end()) id = o;
    _known = owned;
    if (id < 0) return;

    EndShowcase();
    _id = id;
    _age = 0;
    const PolishMachineStruct& entry = catalogue->GetMachineConfigById(id);
    const std::string name = static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : "";
    if (title) title->text = name.empty() ? "NEW MACHINE!" : "NEW: " + name + "!";
    if (detail) {
        std::string better = LockedCellLook::SpeedFactor(entry.eraserRadius, catalogue->PolishMachinesList.front().eraserRadius);
        detail->text = better.empty() ? "A NEW MACHINE" : better + " FASTER POLISHING";
    }
    if (banner) banner->Show();
    for (platform::ParticleEffect* fx : confetti) fx->Play();
    SettleCell();
    for (PolishShopMachineElem* e : shop->polishElemList)
        if (e->Id == id && e->OpenedButton) _cell = e->OpenedButton->Object().GetComponent<platform::UiRect>();
    if (_cell) _cellSize = _cell->size;

    // The last machine is owned but not current: show it all the same.
    if (catalogue->GetUserCurPolichMachineId() != id && entry.MachineTemplate && shop->MachineVisuzalizeParentT) {
        SceneObject& model = entry.MachineTemplate->Clone(shop->MachineVisuzalizeParentT);
        model.SetLocalScale(entry.ShopScale);
        model.SetLocalPosition(entry.ShopPosition);
        model.SetRotation(shop->MachineVisuzalizeParentT->Rotation());
        model.Show();
        if (shop->CurrentMachine) shop->CurrentMachine->Hide();
        _showcase = &model;
    }
}

void UnlockCelebration::SettleCell() {
    if (_cell) _cell->size = _cellSize;
    _cell = nullptr;
}

void UnlockCelebration::EndShowcase() {
    if (_showcase) {
        Runtime().Destroy(*_showcase);
        _showcase = nullptr;
    }
    if (shop && shop->CurrentMachine) shop->CurrentMachine->Show();
}

void UnlockCelebration::OnFrame() {
    if (_id < 0) return;
    _age += Runtime().GetTime().FrameDuration();
    // The new cell's picture pops once, then settles: it stands inside its
    // cell with room to spare, so it never reaches the next one.
    if (_cell) {
        float t = std::min(_age / 0.45f, 1.f);
        float k = 1.f + popAmount * std::sin(t * 3.14159265f) * (1.f - t * 0.5f);
        // A button stretched over its cell has no size of its own: it grows
        // by a share of the cell's side instead.
        platform::Vector2 side = _cellSize;
        if (_cell->anchorMin.x != _cell->anchorMax.x && _cell->Object().Parent())
            if (auto* cell = _cell->Object().Parent()->GetComponent<platform::UiRect>())
                side = _cellSize + platform::Vector2{cell->size.x * (_cell->anchorMax.x - _cell->anchorMin.x),
                                                     cell->size.y * (_cell->anchorMax.y - _cell->anchorMin.y)};
        _cell->size = _cellSize + side * (k - 1.f);
        if (t >= 1.f) SettleCell();
    }
    if (banner) {
        float fadeFrom = seconds - 0.5f;
        if (auto* opacity = banner->GetComponent<platform::UiGroupOpacity>())
            opacity->alpha = _age <= fadeFrom ? 1.f : std::max(0.f, 1.f - (_age - fadeFrom) / 0.5f);
    }
    if (_age >= seconds) {
        if (banner) banner->Hide();
        SettleCell();
        EndShowcase();
        _id = -1;
    }
}

}  // namespace content
