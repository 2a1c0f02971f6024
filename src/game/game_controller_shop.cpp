// The shop entry on the game screen: the shop button with the current
// machine's picture, the badge that says a new machine is affordable, and
// the swap between the game's interface and the shop screen.
#include "game/game_controller.h"
#include "platform/engine/engine.h"
#include "shop/polish_machine_logic.h"
#include "shop/polish_shop_controller.h"

using namespace platform;

namespace {

void SetShown(SceneObject* o, bool show) {
    if (o) o->SetActive(show);
}

// The shop screen takes the place of the game's interface, its 3D objects
// and its popups, and gives it back when it closes.
void SetShopOpen(GameController& gc, bool open) {
    SetShown(gc.GameUI, !open);
    SetShown(gc.GameCommonObjects, !open);
    SetShown(gc.GameScreens, !open);
    SetShown(gc.PolishShopScreen, open);
    gc.shopOpened = open;
}

}  // namespace

void GameController::InitPolishShop() {
    if (PolishShopBtn)
        PolishShopBtn->Clicked().Join([this] { SetShopOpen(*this, true); });
    InitPolishShpButton();
    if (PolishShopC) PolishShopC->CurMachineChanged().Join([this] { InitPolishShpButton(); });
    InitNewPolishMachineLabel();
    if (PolishShopC) {
        PolishShopC->NewCurMachineOpened().Join([this] { InitNewPolishMachineLabel(); });
        PolishShopC->ShopClosed().Join([this] { SetShopOpen(*this, false); });
    }
}

void GameController::InitPolishShpButton() {
    if (!PolishShopBtn || !PolishLogic) return;
    if (auto* image = PolishShopBtn->Object().GetComponent<UiImage>())
        image->sprite = PolishLogic->GetUserCurPolishMachineConfig().ShopBtnSprite;
}

void GameController::InitNewPolishMachineLabel() {
    if (!NewPolishMachineIco || !PolishLogic) return;
    bool show = Runtime().Prefs().GetInt(PrefsKeyPlayerMoney) >= PolishLogic->GetCurMachinePrice() &&
                PolishLogic->GetOpenedPolishMachinesList().size() < PolishLogic->PolishMachinesList.size();
    NewPolishMachineIco->SetActive(show);
}
