#include "tunables.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/settings.h"

namespace content {
namespace {

using platform::ConfigError;

float RequireNumber(const nlohmann::json& obj, const std::string& file, const std::string& path, const char* key,
                    float lo, float hi) {
    std::string where = file + ": key \"" + path + "." + key + "\"";
    if (!obj.contains(key)) throw ConfigError(where + " is missing");
    const auto& v = obj.at(key);
    if (!v.is_number()) throw ConfigError(where + ": expected a number");
    float f = v.get<float>();
    if (!(f >= lo && f <= hi))
        throw ConfigError(where + ": " + std::to_string(f) + " is outside " + std::to_string(lo) + " .. " +
                          std::to_string(hi));
    return f;
}

const nlohmann::json& RequireObject(const nlohmann::json& obj, const std::string& file, const char* key) {
    if (!obj.contains(key) || !obj.at(key).is_object())
        throw ConfigError(file + ": key \"" + key + "\" is missing or not an object");
    return obj.at(key);
}

}  // namespace

std::filesystem::path DefaultAssetsDir() {
    if (const char* env = std::getenv("GLINTORA_ASSETS")) return env;
    return GLINTORA_ASSETS_DIR;
}

Tunables Tunables::Load(const std::filesystem::path& assetsDir) {
    std::filesystem::path path = assetsDir / "tunables.json";
    std::string file = path.string();
    std::ifstream in(path);
    if (!in) throw ConfigError(file + ": cannot be read");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw ConfigError(file + ": not valid JSON: " + e.what());
    }
    if (!j.is_object()) throw ConfigError(file + ": expected a JSON object");
    Tunables t;
    t.assetsDir = assetsDir;
    const auto& g = RequireObject(j, file, "grinding");
    t.movingStep = RequireNumber(g, file, "grinding", "movingStep", 0.01f, 100.f);
    t.collisionSlowdown = RequireNumber(g, file, "grinding", "collisionSlowdown", 1.f, 1000.f);
    t.idleSecondsLimit = RequireNumber(g, file, "grinding", "idleSecondsLimit", 0.f, 3600.f);
    const auto& p = RequireObject(j, file, "polishing");
    t.polishRotationSpeed = RequireNumber(p, file, "polishing", "polishRotationSpeed", -3600.f, 3600.f);
    t.polishCameraFieldOfView = RequireNumber(p, file, "polishing", "cameraFieldOfView", 0.f, 150.f);
    const auto& l = RequireObject(j, file, "loading");
    t.loadingSpeed = RequireNumber(l, file, "loading", "loadingSpeed", 0.0001f, 100.f);
    return t;
}

}  // namespace content
