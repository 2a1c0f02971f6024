#include "mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/log.h"
#include "platform/sound_mixer.h"

namespace platform {
namespace {

int g_channels = 2;

// SDL2_mixer calls this on its sound thread for every block of the stream.
void FillStream(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<SoundMixer*>(user);
    const int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / g_channels;
    mixer->Render(reinterpret_cast<std::int16_t*>(stream), frames, g_channels);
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

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open(SoundLibrary library, float masterLevel) {
#ifdef __EMSCRIPTEN__
    // SDL's browser audio needs script helpers our page does not link yet;
    // until it does, the page plays silent rather than failing to start.
    (void)library;
    (void)masterLevel;
    DebugLog("Sound: the page plays without sound");
    return nullptr;
#endif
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
    audio->mixer_->Load(std::move(library), Decode);
    Mix_HookMusic(FillStream, audio->mixer_.get());
    return audio;
}

MixerAudio::~MixerAudio() {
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
