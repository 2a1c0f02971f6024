// The designer's tunables, read at start from assets/tunables.json. A
// malformed or incomplete file stops the program with the file and the key.
#pragma once

#include <filesystem>
#include <string>

namespace content {

struct Tunables {
    std::filesystem::path assetsDir;
    float movingStep = 1.5f;
    float collisionSlowdown = 6.f;
    float idleSecondsLimit = 5.f;
    float polishRotationSpeed = 150.f;
    float polishCameraFieldOfView = 0.f;  // horizontal degrees while polishing; 0: the camera's own
    float loadingSpeed = 0.05f;

    // Throws platform::ConfigError naming the file and the key.
    static Tunables Load(const std::filesystem::path& assetsDir);
};

// The folder of the data files: GLINTORA_ASSETS when set, else the source tree's.
std::filesystem::path DefaultAssetsDir();

}  // namespace content
