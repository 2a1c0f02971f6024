// The payout's gold coin: a procedural 3D coin with a raised rim and a star
// struck on both faces, and its template with the idle and flight states.
#pragma once

#include <memory>

#include "platform/engine/scene/scene_object.h"
#include "platform/graphics/mesh.h"

namespace content {

// Faces look along -z and +z; `radius` and `thickness` in world units.
std::shared_ptr<platform::Mesh> CoinMesh(float radius, float thickness);

// A coin template under `parent`, inactive: root "CoinTemplate" with an
// animator ("Idle"; trigger "Fly" enters "Fly", which calls OnFlightStart at
// its start and OnFlightEnd at its end), CoinAnimationEvents and CoinFlight
// aimed at `wallet`; child "Coin" draws the coin.
platform::SceneObject& CoinTemplate(platform::SceneObject& parent, platform::SceneObject* wallet, float flightSeconds);

}  // namespace content
