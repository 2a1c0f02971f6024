// The polishing machines as scene templates: each one a few simple parts
// (boxes, cylinders, a pad) with metal and lit materials, plus the two shop
// pictures painted in code. Templates are kept inactive under one hidden
// parent; the polishing machine and the shop clone them. No behaviour here.
//
// Every model is built in one pose: its pad looks along +z (into the stone),
// its handle hangs down, and the pad's centre sits where the pointer is when
// the model's node is at the pointer's point plus the mouse offset.
#pragma once

#include <memory>
#include <vector>

#include "content/polishing/polishing_data.h"
#include "platform/engine/scene/scene.h"
#include "platform/graphics/texture.h"
#include "shop/polish_machine_struct.h"

namespace content {

// How far behind the polishing node's plane (along +z) the pad's centre sits.
inline constexpr float kMachinePadDepth = 0.1f;
// The models' size at polishing, where the camera looks closely at the gem
// (the shop gives its preview its own scale).
inline constexpr float kMachinePolishScale = 0.5f;

struct MachineCatalogue {
    platform::SceneObject* templates = nullptr;  // the hidden parent
    std::vector<PolishMachineStruct> entries;    // Id == position
};

// One template, inactive, under `parent`. `padAt` is the pad's centre in the
// model's own coordinates.
platform::SceneObject& BuildMachineTemplate(platform::SceneObject& parent, const MachineSpec& spec,
                                            platform::Vector3 padAt);
std::shared_ptr<platform::Sprite> MachineButtonSprite(const MachineSpec& spec);  // the shop button on the game screen
std::shared_ptr<platform::Sprite> MachineCellSprite(const MachineSpec& spec);    // an owned machine's shop cell

// All machines of the data file as templates under a new hidden root object
// "PolishMachineTemplates", with their catalogue entries.
MachineCatalogue BuildMachineTemplates(platform::Scene& scene, const PolishingData& data);

}  // namespace content
