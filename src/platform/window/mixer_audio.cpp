#include "platform/window/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#elif defined(__linux__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#endif

#include "platform/audio/sound_mixer.h"
#include "platform/system/log.h"

#ifdef __EMSCRIPTEN__
// The page's side of the sound (browser_audio.js beside this file).
extern "C" {
int glintora_audio_prepare(void);
void glintora_audio_mixed(int frames, int audible);
}
#endif

namespace platform {
namespace {

int g_channels = 2;

// SDL2_mixer calls this on its sound thread for every block of the stream
// (in a page, from the browser's audio callback between frames).
void FillStream(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<SoundMixer*>(user);
    const int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / g_channels;
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    mixer->Render(samples, frames, g_channels);
#ifdef __EMSCRIPTEN__
    // The page counts what was mixed and what could be heard, so one can
    // see from the page that its sound really runs.
    const bool audible = std::any_of(samples, samples + frames * g_channels, [](std::int16_t v) { return v != 0; });
    glintora_audio_mixed(frames, audible ? 1 : 0);
#endif
}

// A replacement file in the device's format (SDL2_mixer converts on load),
// folded to mono floats.
std::optional<SoundSamples> Decode(const std::filesystem::path& file) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) return std::nullopt;
    const auto* data = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const std::size_t frames = chunk->alen / sizeof(std::int16_t) / static_cast<std::size_t>(g_channels);
    SoundSamples out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < g_channels; ++c) sum += static_cast<float>(data[i * static_cast<std::size_t>(g_channels) + static_cast<std::size_t>(c)]);
        out[i] = sum / (32768.f * static_cast<float>(g_channels));
    }
    Mix_FreeChunk(chunk);
    return out;
}

#if !defined(__EMSCRIPTEN__) && defined(__linux__)
// ALSA prints its complaints straight to stderr (eight lines at every start
// on a machine without a sound card). SDL loads the library by name at run
// time; loading the same library first lets its lines go to the debug log
// with the rest of the game's, where --verbose still shows them.
void AlsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string where = std::string(file ? file : "?") + ":" + std::to_string(line) + " " + (function ? function : "");
    DebugLog("Sound: ALSA " + where + ": " + text + (err ? " (error " + std::to_string(err) + ")" : ""));
}

void SendAlsaLinesToTheLog() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);  // kept open: SDL uses it
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(AlsaLine) == 0;
    }();
    (void)done;
}
#else
void SendAlsaLinesToTheLog() {}
#endif

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open(SoundLibrary library, float masterLevel) {
#ifdef __EMSCRIPTEN__
    if (!glintora_audio_prepare()) {
        DebugLog("Sound: no audio device (this browser has no Web Audio); the game plays without sound");
        return nullptr;
    }
#endif
    SendAlsaLinesToTheLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        DebugLog(std::string("Sound: no audio device (") + SDL_GetError() + "); the game plays without sound");
        return nullptr;
    }
    // Exactly this format, converted by SDL where the device differs, so
    // the stream is always 16-bit samples at the clips' rate.
    if (Mix_OpenAudioDevice(kSoundSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        DebugLog(std::string("Sound: no audio device (") + Mix_GetError() + "); the game plays without sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudio> audio(new MixerAudio());
    audio->mixer_ = std::make_unique<SoundMixer>();
    audio->mixer_->masterLevel = masterLevel;
    g_channels = audio->channels_ = 2;
    const bool onWorker = audio->mixer_->Load(std::move(library), Decode);
    Mix_HookMusic(FillStream, audio->mixer_.get());
    if (!onWorker) audio->ScheduleNextEffect();
    return audio;
}

// A page has no thread to make the effects on: it makes one at a time
// between frames, so the loading screen keeps moving meanwhile.
void MixerAudio::ScheduleNextEffect() {
#ifdef __EMSCRIPTEN__
    nextEffect_ = emscripten_set_timeout(MakeOneEffect, 0, this);
#else
    while (mixer_->MakeNextEffect()) {
    }
#endif
}

void MixerAudio::MakeOneEffect(void* self) {
    auto* audio = static_cast<MixerAudio*>(self);
#ifdef __EMSCRIPTEN__
    audio->nextEffect_ = 0;
#endif
    if (audio->mixer_->MakeNextEffect()) audio->ScheduleNextEffect();
}

MixerAudio::~MixerAudio() {
#ifdef __EMSCRIPTEN__
    if (nextEffect_) emscripten_clear_timeout(nextEffect_);
#endif
    Mix_HookMusic(nullptr, nullptr);  // the sound thread stops reading the mixer first
    Mix_CloseAudio();
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::Play(std::string_view effect, float level) { mixer_->Play(effect, level); }
void MixerAudio::SetLoop(std::string_view effect, float level, float rate) { mixer_->SetLoop(effect, level, rate); }
void MixerAudio::StopLoops() { mixer_->StopLoops(); }
void MixerAudio::SetEnabled(bool on) { mixer_->SetEnabled(on); }
bool MixerAudio::Enabled() const { return mixer_->Enabled(); }

}  // namespace platform
