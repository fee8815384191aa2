#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include <array>

#include "engine/audio/AudioGroup.h"
#include "engine/audio/IAudioBackend.h"
#include "engine/core/RuntimeSystem.h"

namespace Engine {

class AudioClip;

// The audio of a run: the device back-end (none in headless runs and tests: sources then keep
// their whole state silently) and the built-in sounds, synthesised once when the system starts.
class AudioSystem : public RuntimeSystem {
public:
    explicit AudioSystem(std::unique_ptr<IAudioBackend> backend = nullptr);
    ~AudioSystem() override;

    IAudioBackend* Backend() const { return backend.get(); }
    // "none" without a back-end.
    const char* DriverName() const;
    // A built-in sound by name (see BuiltinSounds), shared; null for an unknown name.
    std::shared_ptr<AudioClip> Builtin(std::string_view name) const;

    // The player's sound switch: every source of the run falls silent (and keeps playing, as a
    // muted source does) while it is on.
    void SetMasterMute(bool mute) { masterMute = mute; }
    bool MasterMute() const { return masterMute; }
    // 0..1 for every source of the group, on top of the source's own volume; out-of-range values
    // are clamped and a value that is not a number reads as 1.
    void SetGroupVolume(AudioGroup group, float volume);
    float GroupVolume(AudioGroup group) const;

private:
    std::unique_ptr<IAudioBackend> backend;
    std::vector<std::shared_ptr<AudioClip>> builtins;
    bool masterMute = false;
    std::array<float, AudioGroupCount> groupVolumes{1.0f, 1.0f};
};

}  // namespace Engine
