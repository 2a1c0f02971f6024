// The sell step's two dusty surfaces above the gem, both wiped clean by the
// finger: on the left a hallmark plaque in brass under dust and tarnish
// (DrawLines2, its two layers wiped together, a gold plate with its stamp
// beneath), on the right a gem card in wood under grime (DrawLines), a
// certificate with the level's gem on it. A sweep of light and a small hand
// invite the first rub. Each sits on the screen where its anchor says once
// the sell step shows it, whatever the lens.
#pragma once

#include "game/game_controller.h"
#include "platform/engine/scene/scene.h"

namespace content {

// Pictures of the surfaces, painted in code (tests read them too).
struct WipeSurfacePictures {
    static constexpr int kWidth = 256, kHeight = 176;
};

// A root "WipeSurfaces" among the controller's sell objects.
platform::SceneObject& AddWipeSurfaces(platform::Scene& scene, GameController& gc);
// Paints the surfaces' pictures and masks ahead (they are kept once made),
// so the first level does not wait for them. Safe on a worker thread.
void PaintWipeSurfaces();

}  // namespace content
