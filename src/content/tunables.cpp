/*
 * Fills a Tunables value from tunables.json in a given folder. Load parses the file once, then
 * reads it section by section through one JsonReader, handing over each key's low and high limits
 * with the key. Grinding, polishing and loading are asked for unconditionally; coins is looked up
 * first and may be absent.
 */
#include "content/tunables.h"

#include <cstdlib>

#include "content/json_reader.h"

namespace content {
namespace {

CoinTunables::Range ReadRange(const JsonReader& r, const nlohmann::json& coins, const char* key, float lo, float hi) {
    auto [min, max] = r.MinMax(coins, "coins", key, lo, hi);
    return {min, max};
}

}  // namespace

std::filesystem::path DefaultAssetsDir() {
    // Read at run time, ahead of the compiled-in folder. Set but empty still counts as set: the
    // path is then empty and Load opens tunables.json relative to the working directory.
    if (const char* env = std::getenv("GLINTORA_ASSETS")) return env;
    return GLINTORA_ASSETS_DIR;
}

Tunables Tunables::Load(const std::filesystem::path& assetsDir) {
    const std::filesystem::path path = assetsDir / "tunables.json";
    const std::string file = path.string();
    const nlohmann::json j = ParseJsonObject(ReadDataFile(path), file);
    const JsonReader r{file};
    Tunables t;
    t.assetsDir = assetsDir;
    const auto& g = r.Object(j, "", "grinding");
    t.movingStep = r.Number(g, "grinding", "movingStep", 0.01f, 100.f);
    t.collisionSlowdown = r.Number(g, "grinding", "collisionSlowdown", 1.f, 1000.f);
    t.idleSecondsLimit = r.Number(g, "grinding", "idleSecondsLimit", 0.f, 3600.f);
    const auto& p = r.Object(j, "", "polishing");
    t.polishRotationSpeed = r.Number(p, "polishing", "polishRotationSpeed", -3600.f, 3600.f);
    // The JSON key differs from the field's name: it has no "polish" prefix.
    t.polishCameraFieldOfView = r.Number(p, "polishing", "cameraFieldOfView", 0.f, 150.f);
    const auto& l = r.Object(j, "", "loading");
    t.loadingSpeed = r.Number(l, "loading", "loadingSpeed", 0.0001f, 100.f);
    if (j.contains("coins")) {
        const auto& c = r.Object(j, "", "coins");
        // Read as a float, then cut toward zero: 14.9 gives 14 coins.
        t.coins.count = static_cast<int>(r.Number(c, "coins", "count", 0.f, 200.f));
        t.coins.scale = ReadRange(r, c, "scale", 0.01f, 10.f);
        t.coins.rotation = ReadRange(r, c, "rotation", -360.f, 360.f);
        t.coins.x = ReadRange(r, c, "x", -10.f, 10.f);
        t.coins.y = ReadRange(r, c, "y", -10.f, 10.f);
    }
    return t;
}

}  // namespace content
