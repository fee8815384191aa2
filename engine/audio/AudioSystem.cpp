/*
 * Holds the built-in clips, the volume of each group and an optional back-end. The clips are made
 * once at construction and handed out by name as shared pointers, so sources playing the same
 * sound share its samples.
 */
#include "engine/audio/AudioSystem.h"

#include <cmath>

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

void AudioSystem::SetGroupVolume(AudioGroup group, float volume) {
    const auto i = static_cast<size_t>(group);
    if (i >= groupVolumes.size()) return;
    // Clamps to 0..1, so 1.5 becomes 1; NaN and infinities become full volume.
    groupVolumes[i] = std::isfinite(volume) ? std::fmin(1.0f, std::fmax(0.0f, volume)) : 1.0f;
}

float AudioSystem::GroupVolume(AudioGroup group) const {
    const auto i = static_cast<size_t>(group);
    return i < groupVolumes.size() ? groupVolumes[i] : 1.0f;
}

}  // namespace Engine
