// Press and release of the grind button map straight onto MoveToGrinder.
#include "game/sharp_button_controller.h"

#include "game/game_controller.h"

void SharpButtonController::OnUiPress() { GameController::MoveToGrinder = true; }

void SharpButtonController::OnUiRelease() { GameController::MoveToGrinder = false; }
