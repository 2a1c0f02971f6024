// The cuts a gem can be given and the designer's description of every gem:
// which cut, how large, its rock (half sizes, tint, seed). The cuts
// themselves (outline, ring profile) are code; which gem gets which, in
// which order, is data in assets/gems.json, read here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace content {

// A closed outline in the xz plane, t in [0, 1), roughly unit size.
using Outline = std::function<platform::Vector2(float t)>;

struct Ring {
    float y;       // height
    float scale;   // outline scale
    float offset;  // fraction of a step the ring's points are turned by
};

struct CutDesign {
    std::string name;
    Outline outline;
    int points;               // points per ring
    std::vector<Ring> rings;  // top (table) to bottom
    float culetY;             // the bottom point
    float size;               // overall scale
    platform::Color color;
    std::uint32_t seed;
    platform::Vector3 rockRadii;  // the rock's rough half sizes
    platform::Color rockTint = platform::Color::Hex(0x6f6a64);
};

// The cut names a gem entry may give as "cut".
std::vector<std::string> CutNames();

// The gems of a gems.json text, in order, each with its cut filled in. A
// fault is a platform::ConfigError naming the file and the key.
std::vector<CutDesign> ParseCutDesigns(std::string_view json, const std::string& file);
std::vector<CutDesign> LoadCutDesigns(const std::filesystem::path& file);

}  // namespace content
