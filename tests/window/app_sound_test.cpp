// The shipped binary's sound, heard through SDL's file-writing sound
// driver: SDL_AUDIODRIVER=disk writes the mixed stream (16-bit stereo at
// 44.1 kHz) to SDL_DISKAUDIOFILE in real time. The window runs on SDL's
// offscreen video driver, so no display is needed. The stream and the
// frames are not in step, so the checks look at the order of what is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "content/scenes.h"
#include "platform/engine/ui/ui.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/game_scene.h"
#include "support/test_engine.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Window pixels (y down) of the grind button's middle, from the scene itself.
Vector2 GrindButton() {
    testing_support::TestEngine t;
    testing_support::StartGameScene(t, 1.f / 60);
    Vector2 c = UiSystem::RectOf(*t->Find("GrindButton"), t->ScreenSize()).Center();
    return {c.x, t->ScreenSize().y - c.y};
}

// Left channel of the written stream, as floats in -1..1.
std::vector<float> ReadStream(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> left;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        std::int16_t v;
        std::memcpy(&v, &bytes[i], 2);
        left.push_back(static_cast<float>(v) / 32768.f);
    }
    return left;
}

// Loudness per 50 ms in the grinder's band (about 150 Hz to 3 kHz).
std::vector<float> BandLoudness(const std::vector<float>& s) {
    const float rate = 44100.f;
    const float kLow = 1.f - std::exp(-6.2831853f * 150.f / rate), kHigh = 1.f - std::exp(-6.2831853f * 3000.f / rate);
    float low = 0, high = 0;
    std::vector<float> windows;
    double sum = 0;
    int n = 0;
    for (float x : s) {
        low += (x - low) * kLow;
        high += ((x - low) - high) * kHigh;
        sum += static_cast<double>(high) * high;
        if (++n == 2205) {
            windows.push_back(static_cast<float>(std::sqrt(sum / n)));
            sum = 0;
            n = 0;
        }
    }
    return windows;
}

class AppSound : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("glintora-app-sound-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        Vector2 g = GrindButton();
        std::ofstream script(dir / "grind.input");
        // Hold GRIND for two seconds of game time: the stone goes down onto the wheel and grinds.
        script << "# size 540x960\n30 down " << g.x << " " << g.y << "\n150 up " << g.x << " " << g.y << "\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the binary; answers its exit code.
    int Run(const std::string& driver, const std::string& flags) const {
        std::string cmd = "LSAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=" + driver +
                          " SDL_DISKAUDIOFILE='" + (dir / "out.raw").string() + "' XDG_DATA_HOME='" + dir.string() +
                          "' '" GLINTORA_APP "' --data-dir '" + (dir / "data").string() + "' --fixed-step " + flags +
                          " > '" + (dir / "stdout.txt").string() + "' 2> '" + (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const {
        std::string all;
        for (const char* name : {"stderr.txt", "data/debug.log"}) {
            std::ifstream in(dir / name);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }
    fs::path dir;
};

TEST_F(AppSound, AContactIsHeardInTheGrindersBandAndDiesAwayAfterwards) {
    ASSERT_EQ(Run("disk", "--scene Release_Game --frames 240 --input '" + (dir / "grind.input").string() + "'"), 0)
        << Output();
    std::vector<float> stream = ReadStream(dir / "out.raw");
    // The driver writes in real time, and 240 fixed-step frames paced to
    // 60 Hz take four seconds whatever the video driver says of its vsync.
    ASSERT_GT(stream.size(), 3u * 44100u) << "the frames ran ahead of real time";
    float peak = 0;
    for (float v : stream) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 32767.f / 32768.f) << "clipped";

    std::vector<float> loud = BandLoudness(stream);
    auto loudest = std::max_element(loud.begin(), loud.end());
    // The wheel's soft hum: the quietest heard stretch once sound has begun.
    auto firstHeard = std::find_if(loud.begin(), loud.end(), [](float v) { return v > 1e-4f; });
    ASSERT_NE(firstHeard, loud.end()) << "nothing was heard";
    float hum = *std::min_element(firstHeard + 2, loudest);
    std::printf("hum %.4f, loudest %.4f (%.1fx) of %zu windows\n", hum, *loudest, *loudest / hum, loud.size());
    EXPECT_GT(hum, 0.003f) << "the spinning wheel hums";
    EXPECT_GT(*loudest, 3.f * hum) << "a contact is much louder than the hum";
    float after = *std::min_element(loudest, loud.end());
    EXPECT_LT(after, 1.5f * hum) << "back to the hum once the stone is lifted";
}

TEST_F(AppSound, WithoutEffectsPlayingTheStreamIsSilent) {
    // The loading screen plays nothing until a button is pressed.
    ASSERT_EQ(Run("disk", "--scene Loading --frames 60"), 0) << Output();
    std::vector<float> stream = ReadStream(dir / "out.raw");
    ASSERT_GT(stream.size(), 4410u);
    EXPECT_EQ(*std::max_element(stream.begin(), stream.end()), 0.f);
    EXPECT_EQ(*std::min_element(stream.begin(), stream.end()), 0.f);
}

TEST_F(AppSound, SoundSwitchedOffKeepsTheStreamSilentThroughAContact) {
    {
        SqlitePreferences prefs(dir / "data" / "prefs.sqlite3");
        prefs.SetInt("SoundEnabled", 0);
    }
    ASSERT_EQ(Run("disk", "--scene Release_Game --frames 240 --input '" + (dir / "grind.input").string() + "'"), 0)
        << Output();
    std::vector<float> stream = ReadStream(dir / "out.raw");
    ASSERT_GT(stream.size(), 44100u);
    float peak = 0;
    for (float v : stream) peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(peak, 0.f);
}

TEST_F(AppSound, WithoutASoundDeviceTheGamePlaysOnAndSaysSoOnce) {
    ASSERT_EQ(Run("no-such-driver", "--scene Release_Game --frames 240 --input '" +
                                        (dir / "grind.input").string() + "'"),
              0)
        << Output();
    std::string out = Output();
    std::size_t first = out.find("Sound: no audio device");
    ASSERT_NE(first, std::string::npos) << out;
    std::string line = out.substr(first, out.find('\n', first) - first);
    EXPECT_EQ(out.find(line, first + line.size()), std::string::npos) << "one line, not one per effect";
    EXPECT_NE(out.find("GRIND newVolume"), std::string::npos) << "the game went on and ground the stone";
}

}  // namespace
