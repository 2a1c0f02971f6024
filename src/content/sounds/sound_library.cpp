#include "sound_library.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/settings.h"
#include "sound/sound_names.h"
#include "sound_synth.h"

namespace content {
namespace {

using platform::ConfigError;

struct Made {
    const char* name;
    platform::SoundSamples (*make)();
};

const Made kEffects[] = {
    {sounds::kHum, synth::Hum},         {sounds::kGrind, synth::Grind}, {sounds::kSpark, synth::Spark},
    {sounds::kScrub, synth::Scrub},     {sounds::kChime, synth::Chime}, {sounds::kCoin, synth::Coin},
    {sounds::kTick, synth::Tick},       {sounds::kFanfare, synth::Fanfare}, {sounds::kClick, synth::Click},
    {sounds::kThud, synth::Thud},
};

float Level(const nlohmann::json& v, const std::string& where) {
    if (!v.is_number()) throw ConfigError(where + ": expected a number");
    float f = v.get<float>();
    if (!(f >= 0 && f <= 1)) throw ConfigError(where + ": " + std::to_string(f) + " is outside 0 .. 1");
    return f;
}

}  // namespace

GameSounds LoadGameSounds(const std::filesystem::path& assetsDir) {
    std::filesystem::path path = assetsDir / "sounds.json";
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
    if (!j.contains("master")) throw ConfigError(file + ": key \"master\" is missing");
    if (!j.contains("levels") || !j.at("levels").is_object())
        throw ConfigError(file + ": key \"levels\" is missing or not an object");
    const auto& levels = j.at("levels");
    for (const auto& [name, value] : levels.items()) {
        bool known = false;
        for (const Made& e : kEffects) known = known || name == e.name;
        if (!known) throw ConfigError(file + ": key \"levels." + name + "\": no effect has this name");
    }

    GameSounds out;
    out.master = Level(j.at("master"), file + ": key \"master\"");
    for (const Made& e : kEffects) {
        if (!levels.contains(e.name)) throw ConfigError(file + ": key \"levels." + e.name + "\" is missing");
        platform::SoundEffect effect;
        effect.name = e.name;
        effect.make = e.make;
        effect.level = Level(levels.at(e.name), file + ": key \"levels." + e.name + "\"");
        for (const char* ext : {".wav", ".ogg"}) effect.replacements.push_back(assetsDir / "sounds" / (std::string(e.name) + ext));
        out.effects.push_back(std::move(effect));
    }
    return out;
}

}  // namespace content
