// The game's made sound effects and the designer's levels file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "content/sounds/sound_library.h"
#include "content/tunables.h"
#include "platform/system/settings.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(GameSoundEffects, EveryEffectIsMadeTheSameEachTimeAndPeaksBelowFullScale) {
    content::GameSounds sounds = content::LoadGameSounds(content::DefaultAssetsDir());
    ASSERT_EQ(sounds.effects.size(), 11u);
    for (const auto& e : sounds.effects) {
        SCOPED_TRACE(e.name);
        platform::SoundSamples s = e.make();
        ASSERT_GT(s.size(), 1000u);
        EXPECT_LE(s.size(), static_cast<std::size_t>(2 * platform::kSoundSampleRate));
        float peak = 0;
        for (float v : s) {
            // A NaN would slip past the peak check, since std::max keeps its first argument when
            // the comparison is false.
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.5f);
        EXPECT_LE(peak, 0.9001f);
        EXPECT_EQ(s, e.make()) << "noise from the effect's own fixed stream";
        EXPECT_GT(e.level, 0.f);
        ASSERT_EQ(e.replacements.size(), 2u);
        EXPECT_EQ(e.replacements[0].filename().string(), e.name + ".wav");
        EXPECT_EQ(e.replacements[1].filename().string(), e.name + ".ogg");
    }
}

TEST(GameSoundEffects, AFaultyLevelsFileNamesTheFileAndTheKey) {
    const std::string all =
        R"("hum":0.2,"grind":0.4,"spark":0.4,"scrub":0.3,"chime":0.5,"coin":0.3,"tick":0.3,"fanfare":0.5,"click":0.3,"thud":0.6)";
    struct Case {
        std::string text, expected;
    };
    // The last case repeats "tick" after the 0.3 already in `all`, and the expected message shows
    // that the later -1 is the one judged.
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {R"({"levels": {)" + all + "}}", "key \"master\" is missing"},
        {R"({"master": 1.5, "levels": {)" + all + "}}", "key \"master\": 1.500000 is outside 0 .. 1"},
        {R"({"master": 1, "levels": {"hum": 0.2}})", "key \"levels.grind\" is missing"},
        {R"({"master": 1, "levels": {"gong": 1, )" + all + "}}", "key \"levels.gong\": no effect has this name"},
        {R"({"master": 1, "levels": {)" + all + R"(, "tick": -1}})", "key \"levels.tick\": -1.000000 is outside 0 .. 1"},
    };
    testing_support::TempDir temp("glintora-sound-levels");
    const fs::path& dir = temp.Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The unnamed stream closes at the end of the statement, so the text is written out before
        // the load; opening the file again truncates the previous case.
        std::ofstream(dir / "sounds.json") << c.text;
        try {
            content::LoadGameSounds(dir);
            ADD_FAILURE() << "accepted";
        } catch (const platform::ConfigError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find((dir / "sounds.json").string()), std::string::npos) << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << m;
        }
    }
}

}  // namespace
