#pragma once
#include <memory>
#include <string_view>
#include <vector>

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

private:
    std::unique_ptr<IAudioBackend> backend;
    std::vector<std::shared_ptr<AudioClip>> builtins;
};

}  // namespace Engine
