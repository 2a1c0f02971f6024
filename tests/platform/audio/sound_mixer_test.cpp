// The game's mixer: what comes out of it for what the game asks, that it
// never clips, and the worker that makes or reads the clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/sound_mixer.h"
#include "platform/system/log.h"
#include "support/temp_dir.h"

namespace {

using platform::SoundMixer;
using platform::SoundSamples;

// The tests index on 4410 samples to 0.1 s, and a 441 Hz tone of that length ends 0.1 of a cycle
// past a whole number of cycles.
SoundSamples Tone(float seconds, float amplitude = 1.f, float hz = 441.f) {
    SoundSamples s(static_cast<std::size_t>(seconds * platform::kSoundSampleRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / platform::kSoundSampleRate);
    return s;
}

// Takes up where the previous call ended, so consecutive renders hear one continuous stretch of
// the mixer's time.
std::vector<float> Render(SoundMixer& m, float seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * platform::kSoundSampleRate));
    m.RenderMono(out.data(), static_cast<int>(out.size()));
    return out;
}

// A range that starts past the end of the samples gives 0, the same answer as silence, so a check
// for silence has to start inside what was rendered.
float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = ~std::size_t{0}) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(SoundMixer, AOneShotPlaysOnceAtItsLevelsAndEnds) {
    SoundMixer m;
    m.SetClip("beep", Tone(0.1f, 0.5f), 0.8f);
    m.Play("beep", 0.5f);
    m.Play("nothing by this name");
    auto out = Render(m, 0.2f);
    // Tone amplitude, clip level and play level multiply: 0.5 x 0.8 x 0.5 = 0.2.
    EXPECT_NEAR(Peak(out, 0, 4410), 0.5f * 0.8f * 0.5f, 0.01f);
    // The clip ends at sample 4410; ten more are allowed before silence is demanded.
    EXPECT_EQ(Peak(out, 4420), 0.f) << "silent once the clip is over";
}

TEST(SoundMixer, ALoopHoldsItsLevelAndFadesOutWithoutAStep) {
    SoundMixer m;
    m.SetClip("hum", Tone(0.1f, 0.5f));  // 44.1 cycles: the seam is not even clean
    m.SetLoop("hum", 1.f);
    auto held = Render(m, 0.5f);
    // Sample 11025 is 0.25 s in, two and a half passes of the 0.1 s clip, so a loop that stopped
    // after its first pass would fail here.
    EXPECT_NEAR(Peak(held, 11025), 0.5f, 0.02f) << "still playing after several passes of the clip";
    m.SetLoop("hum", 0.f);
    auto fading = Render(m, 0.1f);
    float largestStep = 0;
    // The tone alone moves by at most about 0.5 x 2 pi x 441 / 44100 = 0.031 a sample. The 0.05
    // limit lets that through, while a cut at a peak would step by 0.5.
    for (std::size_t i = 1; i < fading.size(); ++i) largestStep = std::max(largestStep, std::fabs(fading[i] - fading[i - 1]));
    EXPECT_LT(largestStep, 0.05f) << "a fade, not a cut";
    EXPECT_EQ(Peak(fading, 1500), 0.f) << "gone after the fade";
}

TEST(SoundMixer, NothingClipsHoweverManyEffectsSoundAtOnce) {
    SoundMixer m;
    m.masterLevel = 1.f;
    m.SetClip("loud", Tone(0.5f, 3.f), 1.f);  // louder than full scale: brought down to it
    m.SetClip("drone", Tone(0.2f, 1.f, 220.f), 1.f);
    for (int i = 0; i < 40; ++i) m.Play("loud", 4.f);
    m.SetLoop("drone", 4.f);
    auto out = Render(m, 0.6f);
    EXPECT_LE(Peak(out), SoundMixer::kCeiling + 1e-4f);
    // Without a lower bound, a mixer that simply went quiet would meet the ceiling too.
    EXPECT_GT(Peak(out), 0.8f) << "still loud, just not clipped";

    // 4410 frames of two channels, hence twice as many values.
    std::vector<std::int16_t> pcm(2 * 4410);
    // The 0.6 s render outlasted the 0.5 s clip, so it is started again to load the 16-bit output.
    m.Play("loud", 4.f);
    m.Render(pcm.data(), 4410, 2);
    for (std::int16_t v : pcm) ASSERT_LT(std::abs(static_cast<int>(v)), 32767);
}

TEST(SoundMixer, SwitchedOffItIsSilentAndStartsNothing) {
    SoundMixer m;
    m.SetClip("beep", Tone(0.2f));
    m.SetLoop("beep", 1.f);
    m.SetEnabled(false);
    m.Play("beep");
    EXPECT_EQ(Peak(Render(m, 0.1f)), 0.f);
    m.SetEnabled(true);
    // A loop never runs out by itself, so silence here means that switching off ended it, not just
    // that the later Play was ignored.
    EXPECT_EQ(Peak(Render(m, 0.1f)), 0.f) << "what was asked while off does not start later";
    // The clip itself survives being switched off: no second SetClip is needed.
    m.Play("beep");
    EXPECT_GT(Peak(Render(m, 0.1f)), 0.5f);
}

TEST(SoundMixer, TheWorkerMakesEffectsAndPrefersAReadableReplacement) {
    namespace fs = std::filesystem;
    const testing_support::TempDir folder("glintora-sounds");
    const fs::path& dir = folder.Path();
    // The contents do not matter: the decoder below goes by file name, so the files only have to
    // exist.
    std::ofstream(dir / "good.wav") << "x";
    std::ofstream(dir / "broken.wav") << "x";

    // Made sounds peak at 0.25 and the decoded one at 0.75, so the level heard tells which of the
    // two was used.
    platform::SoundLibrary lib;
    lib.push_back({"made", [] { return Tone(0.1f, 0.25f); }, 1.f, {dir / "made.wav"}});  // no such file
    lib.push_back({"good", [] { return Tone(0.1f, 0.25f); }, 1.f, {dir / "good.wav"}});
    lib.push_back({"broken", [] { return Tone(0.1f, 0.25f); }, 1.f, {dir / "broken.wav"}});
    auto decode = [](const fs::path& p) -> std::optional<SoundSamples> {
        if (p.filename() == "good.wav") return Tone(0.1f, 0.75f);
        return std::nullopt;
    };
    std::vector<std::string> lines;
    auto previous = platform::SetLogSink([&lines](std::string_view l) { lines.emplace_back(l); });
    SoundMixer m;
    m.Load(lib, decode);
    m.WaitUntilLoaded();
    // Put back only after loading has finished, or a warning could miss the capture, and before
    // the assertions, which may leave the test while the sink still refers to its local list.
    platform::SetLogSink(previous);

    for (const char* name : {"made", "good", "broken"}) EXPECT_TRUE(m.IsReady(name)) << name;
    m.Play("good");
    EXPECT_NEAR(Peak(Render(m, 0.05f)), 0.75f, 0.01f) << "the file's sound, not the made one";
    // Plays out the other half of the 0.1 s clip, which would otherwise sound over the next one.
    Render(m, 0.1f);
    m.Play("broken");
    EXPECT_NEAR(Peak(Render(m, 0.05f)), 0.25f, 0.01f) << "an unreadable file leaves the made sound";
    // One line only: a replacement that does not exist is normal and goes unmentioned, one that
    // cannot be read is reported.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("broken.wav"), std::string::npos) << lines[0];
}

TEST(SoundMixer, WithoutAWorkerTheEffectsAreMadeOneAtATime) {
    int made = 0;
    platform::SoundLibrary lib;
    for (const char* name : {"first", "second", "third"})
        lib.push_back({name, [&made] { ++made; return Tone(0.05f); }, 1.f, {}});
    SoundMixer m;
    if (m.Load(lib)) {
        m.WaitUntilLoaded();
        EXPECT_EQ(made, 3);
        GTEST_SKIP() << "a worker makes them here; this build has threads";
    }
    // A page has no thread: a start-up that made them all at once would
    // hold its first frame for all of them.
    EXPECT_EQ(made, 0) << "nothing made before the first slice";
    // The result says whether more remain, not whether something was made: with three effects the
    // calls give true, true, false, and the third still makes its effect.
    EXPECT_TRUE(m.MakeNextEffect());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(m.IsReady("first"));
    EXPECT_FALSE(m.IsReady("second"));
    EXPECT_TRUE(m.MakeNextEffect());
    EXPECT_FALSE(m.MakeNextEffect()) << "the last one made, none left";
    EXPECT_FALSE(m.MakeNextEffect());
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(m.IsReady("third"));
}

}  // namespace
