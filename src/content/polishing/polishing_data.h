// The designer's data of the polishing step, read from assets/polishing.json:
// per gem the two mask sizes and the two progress lists, the machine
// catalogue with each machine's brush, placement and colours, and the
// machine prices.
// Loading checks everything it can (sizes, list lengths, ranges) and throws
// platform::ConfigError naming the file and the entry; nothing is built here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace content {

struct MaskSize {
    int width = 0, height = 0;
};

struct GemPolishing {
    std::string name;
    MaskSize dirtMask, cleanMask;
    platform::Color dirt, dirt2;  // the grime is a noisy mix of the two
    std::uint32_t seed = 1;
};

enum class MachineStyle { Buffer, Orbital, Drill, Spindle, Pen, Belt, Twin };

struct MachineSpec {
    std::string name;
    MachineStyle style = MachineStyle::Buffer;
    bool IsHorizontal = false;
    int eraserRadius = 5;  // brush radius in mask pixels
    float padSpin = 2;     // turns per second of the pad, as the model shows it
    platform::Vector3 Position{}, ShopScale{1, 1, 1}, ShopPosition{}, ShopRotation{};
    platform::Color body, accent, pad;
};

struct PolishingData {
    std::string file;  // where it came from, for messages
    platform::Vector2 mouseOffset{0.1f, -1.1f};
    platform::Vector2 cleanOffset{};
    float machineDepth = 1.4f;  // world units between the stone's spawn and the machine's plane, towards the camera
    std::vector<GemPolishing> gems;
    std::vector<int> referenceCleanPercentage;
    std::vector<int> cleanDiffPercentage;
    std::vector<int> MachinePrices;
    std::vector<MachineSpec> machines;

    // `gemNames`: the gems of gems.json, in order. Every per-gem list holds
    // an entry for each, and entry i of "gems" carries the name of gem i.
    static PolishingData Load(const std::filesystem::path& assetsDir, const std::vector<std::string>& gemNames);
    static PolishingData FromJson(std::string_view json, const std::string& file, const std::vector<std::string>& gemNames);
};

// assets/polishing.json checked against the gem catalogue, loaded once.
const PolishingData& PolishingDataFile();

}  // namespace content
