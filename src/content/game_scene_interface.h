// The interface steps of "Release_Game" (game_scene_interface.cpp), each
// adding one part of the level's screens and binding it to the controller.
#pragma once

#include "content/polishing/polishing.h"
#include "game/game_controller.h"
#include "platform/engine/scene/scene_object.h"

namespace content {

void AddHeader(platform::SceneObject& canvas, GameController& gc);

void AddLevelOpening(platform::SceneObject& uiRoot, GameController& gc);

void AddGrindMeter(platform::SceneObject& canvas, GameController& gc);

void AddDevelopmentTools(platform::SceneObject& canvas, GameController& gc);

void AddGrindingInterface(platform::SceneObject& canvas, GameController& gc, platform::SceneObject& grinder);

void AddFailScreen(platform::SceneObject& uiRoot, GameController& gc);

PolishingWidgets AddPolishingInterface(platform::SceneObject& canvas, GameController& gc);

void AddSellInterface(platform::SceneObject& canvas, GameController& gc, platform::SceneObject& sellSpawn);

void AddHintPlacement(GameController& gc);

platform::SceneObject& AddRatingPopup(platform::SceneObject& uiRoot, GameController& gc);

}  // namespace content
