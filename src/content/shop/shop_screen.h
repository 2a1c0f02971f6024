// The machine shop of "Release_Game": its screen (balance, close button,
// the stage of the 3D preview, the cells on a panel, the unlock button with
// its price), the cell template, and the shop's entry on the game screen
// (the button with the current machine's picture and its badge). The screen
// starts hidden; the game controller shows it.
#pragma once

#include <initializer_list>

#include "content/polishing/polishing.h"
#include "game/game_controller.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "shop/polish_machine_logic.h"
#include "shop/polish_shop_controller.h"

namespace content {

struct ShopScreen {
    platform::SceneObject* screen = nullptr;  // the shop screen's canvas, hidden
    PolishShopController* controller = nullptr;
    platform::UiButton* shopButton = nullptr;  // on the game screen
    platform::SceneObject* badge = nullptr;    // on the shop button
    platform::SceneObject* stage = nullptr;    // the widget the preview stands in
};

// `uiRoot` receives the shop's own canvas; `gameCanvas` the shop button.
ShopScreen AddPolishShop(platform::Scene& scene, platform::SceneObject& uiRoot, platform::SceneObject& gameCanvas,
                         PolishMachineLogic& catalogue);

// Builds the shop and binds it: the controller's shop settings, the
// polishing machine's link to the shop, and the groups the shop screen
// covers: `gameUi` and `gameScreens` (canvases) and the 3D objects of the
// level, gathered under one "GameCommonObjects" root.
ShopScreen AddPolishShop(platform::Scene& scene, GameController& controller, const Polishing& polishing,
                         platform::SceneObject& uiRoot, platform::SceneObject& gameUi, platform::SceneObject& gameScreens,
                         std::initializer_list<platform::SceneObject*> gameObjects);

}  // namespace content
