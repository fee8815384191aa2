#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/IAudioBackend.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"

namespace Engine {

IAudioBackend* AudioSource::Backend() const {
    const auto* audio = GetRuntime().GetSystem<AudioSystem>();
    return audio ? audio->Backend() : nullptr;
}

float AudioSource::Level() const {
    if (Mute || !(Volume > 0.0f)) return 0.0f;
    const auto* audio = GetRuntime().GetSystem<AudioSystem>();
    if (audio && audio->MasterMute()) return 0.0f;
    return Mathf::Clamp01(Volume) * (audio ? audio->GroupVolume(Group) : 1.0f);
}

float AudioSource::EffectiveVolume(const Voice& v) const { return Level() * v.volumeScale; }

void AudioSource::StartVoice(Voice& v, const std::shared_ptr<AudioClip>& clip, bool loop, float volumeScale) {
    // Restarting the clip cuts what it played before; a one-shot slot reused lets the tail of
    // its last sound ring out.
    End(v, &v == &main);
    if (!clip || clip->FrameCount() == 0) return;
    v.clip = clip;
    v.position = 0;
    v.startFrame = GetRuntime().GetTime().FrameCount();
    v.volumeScale = volumeScale > 0.0f ? Mathf::Clamp01(volumeScale) : 0.0f;
    v.active = true;
    v.startedLooping = loop;
    v.endScheduled = false;
    if (IAudioBackend* backend = Backend()) v.backendVoice = backend->Play(clip, loop, EffectiveVolume(v));
}

void AudioSource::End(Voice& v, bool alsoLingering) {
    if (v.backendVoice && (v.active || alsoLingering))
        if (IAudioBackend* backend = Backend()) backend->Stop(v.backendVoice);
    Forget(v);
    v.backendVoice = 0;
}

// The clip has run out by itself: the back-end voice ends on its own at about the same moment,
// so it is not cut (the frame's timing could clip its last milliseconds). Its id is kept so
// that Stop() can still silence a device that lags behind; a stale id is ignored there.
void AudioSource::Forget(Voice& v) {
    v.clip.reset();
    v.position = 0;
    v.active = false;
    v.startedLooping = false;
    v.endScheduled = false;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    StartVoice(main, Clip, Loop, 1.0f);
    syncedLoop = Loop;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!IsActiveAndEnabled() || !clip) return;
    Voice* slot = nullptr;
    for (auto& v : shots)
        if (!v.active) {
            slot = &v;
            break;
        }
    if (!slot) {
        // All busy: the one-shot that has played longest makes room.
        slot = &shots[0];
        for (auto& v : shots)
            if (v.position > slot->position) slot = &v;
    }
    StartVoice(*slot, clip, false, volumeScale);
}

void AudioSource::Stop() {
    End(main, true);
    for (auto& v : shots) End(v, true);
}

bool AudioSource::IsPlaying() const {
    if (main.active) return true;
    for (const auto& v : shots)
        if (v.active) return true;
    return false;
}

float AudioSource::Time() const { return main.active ? static_cast<float>(main.position) : 0.0f; }

size_t AudioSource::PlayingOneShots() const {
    size_t n = 0;
    for (const auto& v : shots) n += v.active ? 1 : 0;
    return n;
}

void AudioSource::VisitFields(FieldVisitor& v) {
    v("Clip", Clip);
    v("Loop", Loop);
    v("Mute", Mute);
    v("Volume", Volume);
    v("PlayOnAwake", PlayOnAwake);
    v("Group", Group);
}

void AudioSource::OnEnable() {
    syncedLevel = Level();
    syncedLoop = Loop;
    if (PlayOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    const auto& time = GetRuntime().GetTime();
    const double dt = time.UnscaledDeltaTime();
    const uint64_t frame = time.FrameCount();
    IAudioBackend* backend = Backend();

    if (const float level = Level(); level != syncedLevel) {
        syncedLevel = level;
        if (backend) {
            if (main.active && main.backendVoice) backend->SetVolume(main.backendVoice, EffectiveVolume(main));
            for (const auto& v : shots)
                if (v.active && v.backendVoice) backend->SetVolume(v.backendVoice, EffectiveVolume(v));
        }
    }

    if (main.active) {
        // A voice started during this frame begins to sound now; it has not played yet.
        if (main.startFrame != frame) main.position += dt;
        const double length = main.clip->Length();
        if (Loop != syncedLoop) {
            syncedLoop = Loop;
            if (backend && main.backendVoice && main.startedLooping) {
                if (!Loop) {
                    const double intoPass = std::fmod(main.position, length);
                    backend->EndAfter(main.backendVoice, static_cast<float>(length - intoPass));
                    main.endScheduled = true;
                } else if (main.endScheduled) {
                    backend->EndAfter(main.backendVoice, -1.0f);
                    main.endScheduled = false;
                }
            }
        }
        if (main.position >= length) {
            if (Loop) {
                main.position = std::fmod(main.position, length);
                // Started without looping: the back-end voice has ended; start the next pass.
                if (backend && !main.startedLooping) {
                    main.backendVoice = backend->Play(main.clip, true, EffectiveVolume(main));
                    main.startedLooping = true;
                }
            } else {
                Forget(main);
            }
        }
    }

    for (auto& v : shots) {
        if (!v.active) continue;
        if (v.startFrame != frame) v.position += dt;
        if (v.position >= v.clip->Length()) Forget(v);
    }
}

THICKET_COMPONENT(AudioSource)

}  // namespace Engine
