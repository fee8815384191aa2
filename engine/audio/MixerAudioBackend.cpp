/*
 * Plays clips through SDL_mixer on a fixed set of channels. Open brings up a device; Play fetches
 * the clip's converted chunk, starts it on a free channel and returns an id made of the channel
 * and that channel's play count. Stop, SetVolume and EndAfter turn the id back into a channel
 * through ChannelOf, which rejects ids whose channel has since been reused.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace Engine {

// The chunk points into bytes without copying them, so bytes must not be reallocated once the
// chunk exists. The destructor body frees the chunk before the members go.
struct MixerAudioBackend::Converted {
    std::shared_ptr<const AudioClip> clip;  // keeps the key's address valid
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    ~Converted() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // Balances the init, so that a second attempt starts the subsystem afresh and picks up a
        // changed driver setting.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Voice ids: the channel in the low byte (plus one, so no id is 0), a per-channel play count
// above it, so an id of a voice that ended never touches the channel's next voice.
uint32_t MakeVoice(int channel, uint32_t generation) { return (generation << 8) | static_cast<uint32_t>(channel + 1); }

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    if (!OpenDevice()) {
        const std::string reason = SDL_GetError();
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!OpenDevice()) {
            Debug::LogError("no audio at all: " + reason + "; " + SDL_GetError());
            return nullptr;
        }
        Debug::Log("no sound device (" + reason + "); playing silently");
    }
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    const char* name = SDL_GetCurrentAudioDriver();
    backend->driver = name ? name : "unknown";
    Uint16 format = 0;
    // The device may have opened with other values than requested, and ConvertedFor must target
    // the real ones.
    Mix_QuerySpec(&backend->deviceRate, &format, &backend->deviceChannels);
    backend->deviceFormat = format;
    Mix_AllocateChannels(Channels);
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    // Chunks are freed while the mixer is still open; left to the member's own destruction, they
    // would go after Mix_CloseAudio.
    converted.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudioBackend::Converted* MixerAudioBackend::ConvertedFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = converted.find(clip.get()); it != converted.end()) return it->second.get();
    auto entry = std::make_unique<Converted>();
    entry->clip = clip;
    const auto& samples = clip->Samples();
    const size_t sourceBytes = samples.size() * sizeof(int16_t);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->Channels()), clip->SampleRate(), deviceFormat,
                          static_cast<Uint8>(deviceChannels), deviceRate) < 0) {
        Debug::LogError("sound '" + clip->Name() + "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate step, not just
    // the source.
    entry->bytes.resize(sourceBytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(entry->bytes.data(), samples.data(), sourceBytes);
    cvt.buf = entry->bytes.data();
    cvt.len = static_cast<int>(sourceBytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Debug::LogError("sound '" + clip->Name() + "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    entry->bytes.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : sourceBytes);
    entry->chunk = Mix_QuickLoad_RAW(entry->bytes.data(), static_cast<Uint32>(entry->bytes.size()));
    if (!entry->chunk) {
        Debug::LogError("sound '" + clip->Name() + "' cannot be loaded: " + Mix_GetError());
        return nullptr;
    }
    Converted* raw = entry.get();
    converted.emplace(clip.get(), std::move(entry));
    return raw;
}

// Channel 2 on its fifth play has id 0x503: the low byte 3 gives channel 2, and the rest must
// equal its current count of 5. Id 0 gives channel -1 and is rejected.
int MixerAudioBackend::ChannelOf(uint32_t voice) const {
    const int channel = static_cast<int>(voice & 0xFF) - 1;
    if (channel < 0 || channel >= Channels) return -1;
    if (generation[static_cast<size_t>(channel)] != (voice >> 8)) return -1;
    return channel;
}

uint32_t MixerAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
    if (!clip || clip->FrameCount() == 0) return 0;
    Converted* c = ConvertedFor(clip);
    if (!c) return 0;
    const int channel = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= Channels) return 0;  // every channel busy
    // A channel keeps the volume of its previous voice, so it is set on every play.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    uint32_t& g = generation[static_cast<size_t>(channel)];
    // Wraps at 24 bits, the room left above the channel byte.
    g = (g + 1) & 0xFFFFFF;
    return MakeVoice(channel, g);
}

void MixerAudioBackend::Stop(uint32_t voice) {
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudioBackend::SetVolume(uint32_t voice, float volume) {
    if (const int channel = ChannelOf(voice); channel >= 0)
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::EndAfter(uint32_t voice, float seconds) {
    // Zero would remove the expiry just as -1 does, so an end due now is rounded up to 1 ms.
    if (const int channel = ChannelOf(voice); channel >= 0)
        Mix_ExpireChannel(channel, seconds < 0.0f ? -1 : std::max(1, static_cast<int>(std::lround(seconds * 1000.0f))));
}

int MixerAudioBackend::PlayingChannels() const { return Mix_Playing(-1); }

}  // namespace Engine
