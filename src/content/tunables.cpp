#include "tunables.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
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
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw ConfigError(where + ": expected a finite number in float range");
    float f = static_cast<float>(d);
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

CoinTunables::Range RequireRange(const nlohmann::json& obj, const std::string& file, const char* key, float lo,
                                 float hi) {
    std::string where = file + ": key \"coins." + key + "\"";
    if (!obj.contains(key)) throw ConfigError(where + " is missing");
    const auto& v = obj.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw ConfigError(where + ": expected [min, max]");
    CoinTunables::Range r{v[0].get<float>(), v[1].get<float>()};
    if (!(r.min >= lo && r.max <= hi && r.min <= r.max))
        throw ConfigError(where + ": expected " + std::to_string(lo) + " <= min <= max <= " + std::to_string(hi));
    return r;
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
    if (j.contains("coins")) {
        const auto& c = RequireObject(j, file, "coins");
        t.coins.count = static_cast<int>(RequireNumber(c, file, "coins", "count", 0.f, 200.f));
        t.coins.scale = RequireRange(c, file, "scale", 0.01f, 10.f);
        t.coins.rotation = RequireRange(c, file, "rotation", -360.f, 360.f);
        t.coins.x = RequireRange(c, file, "x", -10.f, 10.f);
        t.coins.y = RequireRange(c, file, "y", -10.f, 10.f);
    }
    return t;
}

}  // namespace content
