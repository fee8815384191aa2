#pragma once
#include <cstdint>
#include <memory>

namespace Engine {

class AudioClip;

// Where sources' voices become sound. The audio sources keep the authoritative state (what
// plays, where, muted or not); a back-end only mirrors it. Voice ids are never 0; an id whose
// voice has ended is ignored.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // Starts a voice (forever when looping); 0 when it cannot play now.
    virtual uint32_t Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) = 0;
    virtual void Stop(uint32_t voice) = 0;
    // 0..1; 0 keeps it playing silently.
    virtual void SetVolume(uint32_t voice, float volume) = 0;
    // Ends the voice after `seconds` more; a negative value cancels an earlier end.
    virtual void EndAfter(uint32_t voice, float seconds) = 0;
    // The device's driver ("pulseaudio", "alsa", "dummy", ...).
    virtual const char* DriverName() const = 0;
};

}  // namespace Engine
