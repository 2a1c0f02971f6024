// The machine shop screen: one cell per catalogue machine, a 3D preview of
// the current machine, the balance, and the unlock button that buys a random
// machine not yet owned through a short roulette.
//
// A purchase is decided and stored in full the moment the unlock button is
// pressed (coins, ownership and, when a roulette runs, the new current
// machine, in one transaction); the roulette only shows that result. So a
// game killed mid-roulette comes back either before or after the purchase,
// and closing the shop mid-roulette completes it on the spot.
//
// Listeners join the events below; the shop never removes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/routine.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "platform/math/color.h"
#include "shop/polish_machine_logic.h"
#include "shop/polish_shop_machine_elem.h"

class PolishShopController final : public platform::Component {
public:
    const char* TypeName() const override { return "PolishShopController"; }
    void OnStart() override;

    // --- events ---
    platform::EventSink<> ShopClosed() { return _shopClosed.Sink(); }  // the close button, after any unlock was settled
    platform::EventSink<> CurMachineChanged() { return _curMachineChanged.Sink(); }      // a machine was made current
    platform::EventSink<> NewCurMachineOpened() { return _newCurMachineOpened.Sink(); }  // an unlock finished; owned
    // Every jump of the roulette's highlight, with the machine it lands on
    // (for sounds and effects; the purchase is already stored by then).
    platform::EventSink<int> RouletteJump() { return _rouletteJump.Sink(); }

    // --- configuration ---
    PolishMachineLogic* PolishMachinesLogic = nullptr;
    platform::SceneObject* PolishMachineElemTemplate = nullptr;  // root carries a PolishShopMachineElem
    std::vector<PolishShopMachineElem*> polishElemList;          // filled at start, catalogue order
    platform::SceneObject* PolishElemBtnsParentT = nullptr;
    platform::UiButton* DropOpenedMachinesBtn = nullptr;  // development reset; the release game hides it
    platform::UiButton* CloseShopBtn = nullptr;
    platform::UiLabel* UserMoneyCountText = nullptr;
    platform::UiButton* OpenNewRandomBtn = nullptr;  // its object carries a UiGroupOpacity
    std::vector<platform::Color> OpenNewRandomBtnOutLineColors;  // [0] affordable, [1] not
    platform::UiTextOutline* OpenNewRandomTextBtnOutLine = nullptr;
    platform::UiTextOutline* OpenNewRandomPriceBtnOutLine = nullptr;
    platform::UiLabel* OpenNewRandomPriceText = nullptr;
    platform::SceneObject* MachineVisuzalizeParentT = nullptr;

    // --- state ---
    platform::SceneObject* CurrentMachine = nullptr;  // the preview shown now

    // Read-only views for tests, the look and the built-in player.
    bool IsUnlocking() const { return _pending.has_value(); }
    int PendingMachineId() const { return _pending ? _pending->id : -1; }  // decided, not yet shown
    int HighlightedMachineId() const { return _highlighted; }              // -1: none

    // --- operations ---
    void InitializePolishElems();
    void InitializeUI();
    void InitializeUserMoney();
    void InitializeOpenNewRandomMachineBtn();
    std::vector<int> GetAvailableElemsForRandom() const;
    platform::Routine OpenNewRandomMachine();
    void SetNewOpenedMachine(int id);
    void SetActiveCurMachine(int id);
    void SetCurrentMachinePreview();

private:
    struct PendingUnlock {
        int id;
        bool makeCurrent;
    };
    void OnOpenNewRandomClick();
    void OnCloseClick();
    void OnDropOpenedMachinesClick();
    // Decides the purchase and stores it; false when it cannot be made.
    bool DecideUnlock(std::vector<int>& picks);
    // Shows the stored purchase as finished and raises its events.
    void SettleUnlock();
    void Highlight(int id);

    platform::Event<> _shopClosed, _curMachineChanged, _newCurMachineOpened;
    platform::Event<int> _rouletteJump;
    std::optional<PendingUnlock> _pending;
    int _highlighted = -1;
};
