// The designer's tunables, read at start from assets/tunables.json. A
// malformed or incomplete file stops the program with the file and the key.
#pragma once

#include <filesystem>
#include <string>

namespace content {

// The payout's coins: how many, and the closed ranges their size, tilt
// (degrees, each axis) and heap offset (world units) are drawn from.
struct CoinTunables {
    struct Range {
        float min = 0, max = 0;
    };
    int count = 14;
    Range scale{0.85f, 1.15f};
    Range rotation{-30.f, 30.f};
    Range x{-0.55f, 0.55f};
    Range y{-0.12f, 0.12f};
};

struct Tunables {
    std::filesystem::path assetsDir;
    float movingStep = 1.5f;
    float collisionSlowdown = 6.f;
    float idleSecondsLimit = 5.f;
    float polishRotationSpeed = 150.f;
    float polishCameraFieldOfView = 0.f;  // horizontal degrees while polishing; 0: the camera's own
    float loadingSpeed = 0.05f;
    CoinTunables coins;  // the "coins" object; the defaults above when it is absent

    // Throws platform::ConfigError naming the file and the key.
    static Tunables Load(const std::filesystem::path& assetsDir);
};

// The folder of the data files: GLINTORA_ASSETS when set, else the source tree's.
std::filesystem::path DefaultAssetsDir();

}  // namespace content
