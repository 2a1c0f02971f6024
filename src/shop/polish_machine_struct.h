// One entry of the polishing-machine catalogue: which model to show, where
// to put it under the polishing node, how it meets the stone, and the
// pictures and pose the shop uses. A plain record filled by the scene; the
// template it points at belongs to the scene and is never changed here.
#pragma once

#include <memory>

#include "platform/engine/scene/scene_object.h"
#include "platform/graphics/texture.h"
#include "platform/math/vector.h"

struct PolishMachineStruct {
    int Id = 0;                                          // equals the entry's position in the catalogue
    platform::SceneObject* MachineTemplate = nullptr;    // cloned for the polishing step and the shop preview
    platform::Vector3 Position{};                        // local position of the clone under the polishing node
    bool IsHorizontal = false;                           // true: back axis onto the surface normal; false: down axis
    int eraserRadius = 5;                                // brush radius in mask pixels: better machines polish faster
    std::shared_ptr<platform::Sprite> ShopBtnSprite;         // shop button on the game screen while current
    std::shared_ptr<platform::Sprite> ShopOpenedElemSprite;  // the machine's shop cell once owned
    platform::Vector3 ShopScale{1, 1, 1};                // local scale of the shop preview
    platform::Vector3 ShopPosition{};                    // local position of the shop preview
    platform::Vector3 ShopRotation{};                    // carried along; the preview takes its parent's rotation
};
