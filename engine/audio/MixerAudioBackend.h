#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/IAudioBackend.h"

namespace Engine {

// Plays voices through SDL_mixer. When no sound device opens (a server without sound, a
// container), it switches SDL to its "dummy" driver and carries on silently with the same
// behaviour. Clips are converted to the device's format once, on first play, and kept.
class MixerAudioBackend : public IAudioBackend {
public:
    static constexpr int Channels = 32;

    // Opens the device (or the dummy driver); null only when even that fails, with the reason
    // logged.
    static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    uint32_t Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
    void Stop(uint32_t voice) override;
    void SetVolume(uint32_t voice, float volume) override;
    void EndAfter(uint32_t voice, float seconds) override;
    const char* DriverName() const override { return driver.c_str(); }
    // Voices still sounding (for diagnostics and tests).
    int PlayingChannels() const;

private:
    struct Converted;
    MixerAudioBackend() = default;
    Converted* ConvertedFor(const std::shared_ptr<const AudioClip>& clip);
    int ChannelOf(uint32_t voice) const;

    std::string driver;
    int deviceRate = 0;
    unsigned short deviceFormat = 0;
    int deviceChannels = 0;
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> converted;
    std::vector<uint32_t> generation = std::vector<uint32_t>(Channels, 0);
};

}  // namespace Engine
