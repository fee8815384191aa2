#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGroup.h"
#include "engine/core/Component.h"

namespace Engine {

class IAudioBackend;

// Plays sounds from its object. Play() starts Clip from its beginning (also when it already
// plays); PlayOneShot(clip) plays another sound on top, overlapping whatever plays; Stop() ends
// everything. Mute silences without pausing: playback goes on and Time() keeps advancing (the
// audio system's master mute does the same for every source).
// With Loop the clip repeats; switching Loop off lets the current play-through finish, then the
// clip stops.
//
// The source keeps the whole state itself and advances it by the frame's real (unscaled)
// time, so it behaves the same with a sound device, with the silent dummy driver and with no
// audio at all (headless); an AudioSystem's back-end only mirrors it.
class AudioSource : public Component {
public:
    static constexpr size_t MaxOneShots = 8;

    std::shared_ptr<AudioClip> Clip;
    bool Loop = false;
    bool Mute = false;
    float Volume = 1.0f;
    bool PlayOnAwake = false;
    // Whose volume control it answers to; the audio system's master mute silences every group.
    AudioGroup Group = AudioGroup::Effects;

    void Play();
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();
    // The clip or any one-shot is playing.
    bool IsPlaying() const;
    // Playback position of the clip in seconds (0 when it does not play).
    float Time() const;
    size_t PlayingOneShots() const;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        uint64_t startFrame = 0;
        uint32_t backendVoice = 0;
        float volumeScale = 1;
        bool active = false;
        bool startedLooping = false;  // the back-end voice repeats by itself
        bool endScheduled = false;    // ...until the end the back-end was told
    };

    IAudioBackend* Backend() const;
    float Level() const;
    float EffectiveVolume(const Voice& v) const;
    void StartVoice(Voice& v, const std::shared_ptr<AudioClip>& clip, bool loop, float volumeScale);
    void End(Voice& v, bool alsoLingering);
    void Forget(Voice& v);

    Voice main;
    std::array<Voice, MaxOneShots> shots;
    // The volume last given to the back-end's voices (mute, own, group and master together).
    float syncedLevel = 1.0f;
    bool syncedLoop = false;
};

}  // namespace Engine
