// The grinding thresholds of every gem, read from assets/gems.json: for each
// template, in order, its name, "success_threshold" (the stone is ground
// enough at or below it) and "fail_threshold" (the target shape is ruined at
// or below it), both in bounds measure. A malformed file is a set-up error
// (platform::ConfigError naming the file and the key); nothing is guessed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct GemThresholdLists {
    std::vector<std::string> names;
    std::vector<float> success;  // volumeDiffPercentageList
    std::vector<float> fail;     // volumeDiffFailPercentageList
};

// `templateNames`: the gem templates in order; the file must have an entry
// for each, under the same name.
GemThresholdLists LoadGemThresholds(const std::filesystem::path& file, const std::vector<std::string>& templateNames);
GemThresholdLists ParseGemThresholds(std::string_view json, const std::string& sourceName,
                                     const std::vector<std::string>& templateNames);

// assets/gems.json of this source tree.
std::filesystem::path DefaultGemThresholdsFile();

}  // namespace content
