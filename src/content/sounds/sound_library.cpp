/*
 * Joins the levels in sounds.json with a built-in table that pairs effect names with synth
 * functions. The table drives both passes: first the file's names are checked against it, then one
 * effect is built per row, in table order. No sound is made here; the functions are only handed
 * on.
 */
#include "content/sounds/sound_library.h"

#include "content/json_reader.h"
#include "content/sounds/sound_synth.h"
#include "sound/sound_names.h"

namespace content {
namespace {

struct Made {
    const char* name;
    platform::SoundSamples (*make)();
};

const Made kEffects[] = {
    {sounds::kHum, synth::Hum},         {sounds::kGrind, synth::Grind}, {sounds::kSpark, synth::Spark},
    {sounds::kScrub, synth::Scrub},     {sounds::kChime, synth::Chime}, {sounds::kCoin, synth::Coin},
    {sounds::kTick, synth::Tick},       {sounds::kFanfare, synth::Fanfare}, {sounds::kClick, synth::Click},
    {sounds::kThud, synth::Thud},       {sounds::kWarning, synth::Warning},
};

}  // namespace

GameSounds LoadGameSounds(const std::filesystem::path& assetsDir) {
    const std::filesystem::path path = assetsDir / "sounds.json";
    const std::string file = path.string();
    const nlohmann::json j = ParseJsonObject(ReadDataFile(path), file);
    const JsonReader r{file};
    const auto& levels = r.Object(j, "", "levels");
    // Checked from the file's side, so a misspelt name is reported under its key and not silently
    // passed over.
    for (const auto& [name, value] : levels.items()) {
        bool known = false;
        for (const Made& e : kEffects) known = known || name == e.name;
        if (!known) r.Fail("levels." + name, "no effect has this name");
    }

    GameSounds out;
    out.master = r.Number(j, "", "master", 0, 1);
    for (const Made& e : kEffects) {
        platform::SoundEffect effect;
        effect.name = e.name;
        effect.make = e.make;
        effect.level = r.Number(levels, "levels", e.name, 0, 1);
        // Only candidate paths are recorded, .wav before .ogg; whether the files exist is not
        // looked at here.
        for (const char* ext : {".wav", ".ogg"}) effect.replacements.push_back(assetsDir / "sounds" / (std::string(e.name) + ext));
        out.effects.push_back(std::move(effect));
    }
    return out;
}

}  // namespace content
