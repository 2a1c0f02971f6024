/*
 * Builds the shop's cells from the catalogue, keeps the unlock button and the preview in step with
 * the stored state, and runs purchases. A press on the unlock button starts a routine in which
 * DecideUnlock draws and stores the result, the highlight jumps along the picks, and SettleUnlock
 * brings the screen up to date. _pending links these steps: it is filled when the purchase is
 * stored and emptied when it is settled, either at the routine's end or on closing. The cells'
 * IsOpened flags decide what can still be drawn.
 */
#include "shop/polish_shop_controller.h"

#include <algorithm>

#include "keys/preference_keys.h"
#include "platform/engine/engine.h"
#include "shop/roulette_draw.h"

using platform::SceneObject;

void PolishShopController::OnStart() {
    // The cells must exist before InitializeUI, which hides the unlock button when it finds no
    // unopened cell; an unfilled list would look the same as a shop with everything owned.
    InitializePolishElems();
    InitializeUI();
    SetCurrentMachinePreview();
    if (OpenNewRandomBtn) OpenNewRandomBtn->Clicked().Join([this] { OnOpenNewRandomClick(); });
}

void PolishShopController::InitializePolishElems() {
    if (!PolishMachinesLogic || !PolishMachineElemTemplate) return;
    const int cur = PolishMachinesLogic->GetUserCurPolichMachineId();
    const std::vector<int> owned = PolishMachinesLogic->GetOpenedPolishMachinesList();
    for (const PolishMachineStruct& entry : PolishMachinesLogic->PolishMachinesList) {
        SceneObject& cell = PolishMachineElemTemplate->Clone(PolishElemBtnsParentT);
        auto* elem = cell.GetComponent<PolishShopMachineElem>();
        // A clone without the cell component could not be driven by the shop, so it is removed
        // instead of staying as a dead cell.
        if (!elem) {
            Runtime().Destroy(cell);
            continue;
        }
        cell.Show();  // the template waits hidden
        elem->Id = entry.Id;
        elem->OnElemClick().Join([this](int id) { SetActiveCurMachine(id); });
        polishElemList.push_back(elem);
        if (PolishElemBtnsParentT) cell.SetLocalScale(PolishElemBtnsParentT->LocalScale());
        if (entry.Id == cur) elem->SetCheckedMachineFrameImageActive(true);
        // Setting the picture also marks the cell as opened, which keeps an owned machine out of
        // the random draw.
        if (std::find(owned.begin(), owned.end(), entry.Id) != owned.end())
            elem->SetOpenedButtonImage(entry.ShopOpenedElemSprite);
    }
}

void PolishShopController::InitializeUI() {
    if (CloseShopBtn) CloseShopBtn->Clicked().Join([this] { OnCloseClick(); });
    if (DropOpenedMachinesBtn) {
        DropOpenedMachinesBtn->Clicked().Join([this] { OnDropOpenedMachinesClick(); });
        if (!Runtime().GetDevice().IsEditor()) DropOpenedMachinesBtn->Object().Hide();
    }
    InitializeUserMoney();
    InitializeOpenNewRandomMachineBtn();
}

void PolishShopController::InitializeUserMoney() {
    if (UserMoneyCountText) UserMoneyCountText->text = std::to_string(Runtime().Prefs().GetInt(keys::PlayerMoney));
}

// Recomputes the whole button from the cells, the balance and the price, so it has to run again
// after a change to any of them. With 120 coins and a price of 100 it is pressable and opaque;
// with 80 coins it is blocked and half transparent.
void PolishShopController::InitializeOpenNewRandomMachineBtn() {
    if (!OpenNewRandomBtn || !PolishMachinesLogic) return;
    if (GetAvailableElemsForRandom().empty()) {
        OpenNewRandomBtn->Object().Hide();
        return;
    }
    const int money = Runtime().Prefs().GetInt(keys::PlayerMoney);
    const int price = PolishMachinesLogic->GetCurMachinePrice();
    OpenNewRandomBtn->Object().Show();
    const bool pressable = money >= price;
    OpenNewRandomBtn->interactable = pressable;
    if (auto* opacity = OpenNewRandomBtn->Object().GetComponent<platform::UiGroupOpacity>())
        opacity->alpha = pressable ? 1.f : 0.5f;
    const std::size_t k = pressable ? 0 : 1;
    if (k < OpenNewRandomBtnOutLineColors.size()) {
        if (OpenNewRandomTextBtnOutLine) OpenNewRandomTextBtnOutLine->effectColor = OpenNewRandomBtnOutLineColors[k];
        if (OpenNewRandomPriceBtnOutLine) OpenNewRandomPriceBtnOutLine->effectColor = OpenNewRandomBtnOutLineColors[k];
    }
    if (OpenNewRandomPriceText) OpenNewRandomPriceText->text = std::to_string(price);
}

std::vector<int> PolishShopController::GetAvailableElemsForRandom() const {
    std::vector<int> ids;
    for (const PolishShopMachineElem* elem : polishElemList)
        if (!elem->IsOpened) ids.push_back(elem->Id);
    return ids;
}

void PolishShopController::OnOpenNewRandomClick() {
    // Blocked at once, before the routine runs. InitializeOpenNewRandomMachineBtn sets it anew
    // when the purchase is refused or settled.
    if (OpenNewRandomBtn) OpenNewRandomBtn->interactable = false;
    StartRoutine(OpenNewRandomMachine());
}

// On success picks holds the roulette's stops in order, the last being the machine won. On false
// nothing has been paid and picks is untouched.
bool PolishShopController::DecideUnlock(std::vector<int>& picks) {
    if (_pending || !PolishMachinesLogic) return false;  // one purchase at a time
    const std::vector<int> cand = GetAvailableElemsForRandom();
    if (cand.empty()) return false;
    platform::Preferences& prefs = Runtime().Prefs();
    const int price = PolishMachinesLogic->GetCurMachinePrice();  // also stores the default mask
    const int money = prefs.GetInt(keys::PlayerMoney);
    // The button is only pressable when the coins cover the price; this
    // keeps a stray second press from ever buying on credit.
    if (money < price) return false;

    picks = DrawRoulettePicks(cand, Runtime().GetRandom());
    const int won = picks.back();
    // With a single candidate left there is nothing to draw between: the machine is granted
    // without a roulette and the current machine stays as it is.
    const bool makeCurrent = cand.size() >= 2;
    // Read after GetCurMachinePrice, which turns an empty mask into 1. Winning machine 3 on a
    // fresh mask then gives 1 | 8 = 9; read earlier, the mask would be 0 and machine 0 would be
    // lost.
    const int mask = prefs.GetInt(PolishMachineLogic::PrefsKeyOpenedMachinesIds) | (1 << won);
    std::vector<platform::IntEntry> entries{{keys::PlayerMoney, money - price},
                                            {PolishMachineLogic::PrefsKeyOpenedMachinesIds, mask}};
    if (makeCurrent) entries.push_back({PolishMachineLogic::PrefsKeyCurMachineId, won});
    prefs.SetInts(entries);
    _pending = PendingUnlock{won, makeCurrent};
    return true;
}

platform::Routine PolishShopController::OpenNewRandomMachine() {
    std::vector<int> picks;
    if (!DecideUnlock(picks)) {
        InitializeOpenNewRandomMachineBtn();
        co_return;
    }
    // The coins are already taken in the preferences, so the label shows the new balance before
    // the roulette starts.
    InitializeUserMoney();
    // The wait follows each jump, the last one included, so the winner stays lit before it is
    // settled. Three picks take 0.1 + 0.2 + 0.3 = 0.6 s.
    if (_pending->makeCurrent) {
        // Each jump waits 0.1 s longer than the one before.
        float wait = 0.1f;
        for (int pick : picks) {
            Highlight(pick);
            _rouletteJump.Raise(pick);
            co_await platform::WaitSeconds{wait};
            wait += 0.1f;
        }
    }
    SettleUnlock();
}

// One pass moves the light: going from 2 to 5 switches cell 2 off and cell 5 on. At the first jump
// _highlighted is -1, which matches no catalogue id.
void PolishShopController::Highlight(int id) {
    for (PolishShopMachineElem* elem : polishElemList)
        if (elem->Id == _highlighted) elem->SetNonOpenedRandomImageActive(false);
        else if (elem->Id == id) elem->SetNonOpenedRandomImageActive(true);
    _highlighted = id;
}

void PolishShopController::SettleUnlock() {
    // Closing the shop calls this too, with or without a purchase under way; without one nothing
    // changes and no event is raised.
    if (!_pending) return;
    const PendingUnlock unlock = *_pending;
    // Emptied before the events are raised, so their listeners already see the unlock as finished.
    _pending.reset();
    SetNewOpenedMachine(unlock.id);
    if (unlock.makeCurrent) SetActiveCurMachine(unlock.id);
    _newCurMachineOpened.Raise();
}

void PolishShopController::SetNewOpenedMachine(int id) {
    for (PolishShopMachineElem* elem : polishElemList) {
        elem->SetNonOpenedRandomImageActive(false);
        if (elem->Id == id && PolishMachinesLogic)
            elem->SetOpenedButtonImage(PolishMachinesLogic->GetMachineConfigById(id).ShopOpenedElemSprite);
    }
    _highlighted = -1;
    if (PolishMachinesLogic) PolishMachinesLogic->AddMachineIdToUserOpened(id);  // already stored: no change
    // Has to come last: it counts the cells still unopened and reads the price for the new number
    // of owned machines.
    InitializeOpenNewRandomMachineBtn();
}

// Serves both a tap on an owned cell and the end of an unlock. The event is raised even if the
// machine was current before.
void PolishShopController::SetActiveCurMachine(int id) {
    if (!PolishMachinesLogic) return;
    PolishMachinesLogic->SetUserCurPolishMachineId(id);
    const int cur = PolishMachinesLogic->GetUserCurPolichMachineId();
    for (PolishShopMachineElem* elem : polishElemList) elem->SetCheckedMachineFrameImageActive(elem->Id == cur);
    SetCurrentMachinePreview();
    _curMachineChanged.Raise();
}

void PolishShopController::SetCurrentMachinePreview() {
    // The old model goes first and the pointer is cleared, so an early return below leaves no
    // preview rather than a pointer to a destroyed object.
    if (CurrentMachine) {
        Runtime().Destroy(*CurrentMachine);
        CurrentMachine = nullptr;
    }
    if (!PolishMachinesLogic) return;
    const PolishMachineStruct& entry = PolishMachinesLogic->GetUserCurPolishMachineConfig();
    if (!entry.MachineTemplate) return;
    SceneObject& model = entry.MachineTemplate->Clone(MachineVisuzalizeParentT);
    model.SetLocalScale(entry.ShopScale);
    model.SetLocalPosition(entry.ShopPosition);
    if (MachineVisuzalizeParentT) model.SetRotation(MachineVisuzalizeParentT->Rotation());
    model.Show();  // templates are kept hidden
    CurrentMachine = &model;
}

void PolishShopController::OnCloseClick() {
    // A running roulette stops here; its purchase is stored already, so it
    // is completed at once rather than lost.
    StopAllRoutines();
    SettleUnlock();
    _shopClosed.Raise();
}

void PolishShopController::OnDropOpenedMachinesClick() {
    // Development only: the screen stays as it is; the defaults apply from
    // the next read on.
    Runtime().Prefs().SetInt(PolishMachineLogic::PrefsKeyOpenedMachinesIds, 0);
    // With both values at 0, the next read of the owned list stores mask 1 again, which leaves
    // machine 0 owned and current.
    Runtime().Prefs().SetInt(PolishMachineLogic::PrefsKeyCurMachineId, 0);
}
