// The grinding thresholds of every gem, read from assets/gems.json: for each
// template, in order, its name, "success_threshold" (the stone is ground
// enough at or below it) and "fail_threshold" (the target shape is ruined at
// or below it), both in bounds measure, and optionally "color", the gem's
// body colour as "#rrggbb" (a white diamond when left out). A malformed file is a set-up error
// (platform::ConfigError naming the file and the key); nothing is guessed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"

namespace content {

// The body colour of a gem whose entry names none: a white diamond.
inline constexpr platform::Color kDiamondWhite = platform::Color::Hex(0xeaf6ff);

struct GemThresholdLists {
    std::vector<std::string> names;
    std::vector<float> success;  // volumeDiffPercentageList
    std::vector<float> fail;     // volumeDiffFailPercentageList
    std::vector<platform::Color> colors;  // each gem's body colour
};

// `templateNames`: the gem templates in order; the file must have an entry
// for each, under the same name.
GemThresholdLists LoadGemThresholds(const std::filesystem::path& file, const std::vector<std::string>& templateNames);
GemThresholdLists ParseGemThresholds(std::string_view json, const std::string& sourceName,
                                     const std::vector<std::string>& templateNames);

// assets/gems.json of this source tree.
std::filesystem::path DefaultGemThresholdsFile();

}  // namespace content
