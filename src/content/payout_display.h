// What the sell step adds around the polished gem: the heap of coins that
// flies into the wallet (with its fireworks), and the gem itself, shown
// large as the reward, turning under the finger and sparkling when touched.
#pragma once

#include "content/tunables.h"
#include "game/game_controller.h"
#include "platform/engine/scene/scene.h"

namespace content {

// A root object "Payout" among the controller's sell objects, so the coins
// start when the sell step shows them. `wallet` is the widget they fly into;
// it pulses as they land.
platform::SceneObject& AddPayoutCoins(platform::Scene& scene, GameController& gc, const CoinTunables& coins,
                                      platform::SceneObject& wallet);

// The coins of `payout` wait on their heap until TAKE is pressed, then fly
// one a frame.
void AddCoinRelease(platform::SceneObject& payout, GameController& gc);

// The sell step's gem copy (under gc.refStoneSellSpawn) turns with a drag
// and answers a tap; the controller's own spin goes on underneath. It is
// tilted to show its table and laid out, with the coins' heap at its foot
// and the halo behind it, in the room the sell step's widgets leave.
void AddSellGemTouch(GameController& gc);

}  // namespace content
