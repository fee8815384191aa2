#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/BuiltinSounds.h"
#include "engine/audio/IAudioBackend.h"

namespace Engine {

AudioSystem::AudioSystem(std::unique_ptr<IAudioBackend> backend_) : backend(std::move(backend_)) {
    for (auto name : BuiltinSounds::Names) builtins.push_back(BuiltinSounds::Make(name));
}

AudioSystem::~AudioSystem() = default;

const char* AudioSystem::DriverName() const { return backend ? backend->DriverName() : "none"; }

std::shared_ptr<AudioClip> AudioSystem::Builtin(std::string_view name) const {
    for (const auto& clip : builtins)
        if (clip && clip->Name() == name) return clip;
    return nullptr;
}

}  // namespace Engine
