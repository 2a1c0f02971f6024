// The gem shapes of the game: for each gem a rough stone, the finished cut
// hidden inside it (the target shape) and an inner part. Built once, from
// the designer's gems file and fixed seeds, so every run makes the same gems.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/math/color.h"

namespace content {

struct GemShapes {
    std::string name;
    std::shared_ptr<platform::Mesh> stone;  // rough rock: submesh 0 surface, submesh 1 empty (cut faces)
    std::shared_ptr<platform::Mesh> clean;  // the finished cut
    std::shared_ptr<platform::Mesh> inner;  // the inner part
    platform::Color color;                  // the gem's colour
    platform::Color rockTint = platform::Color::Hex(0x6f6a64);  // the rough rock's colour
};

// Made on first use (or read from the disk cache's entry), then shared.
const std::vector<GemShapes>& GemCatalog();
// The gems' names, in catalogue order, without making any shape.
std::vector<std::string> GemNames();

// assets/gems.json, where the gems are described (GLINTORA_ASSETS moves it).
std::filesystem::path GemDesignsFile();

inline constexpr const char* kGemShapesEntry = "gem_shapes";

}  // namespace content
