#pragma once
#include "engine/core/SceneObject.h"

// Frames per second; the number itself is what is stored.
enum class FrameRate : int {
    Rate30 = 30,
    Rate60 = 60,
};

namespace Development::Settings {

// The user settings: sound on or off, the preferred frame rate, and on the desktop the music and
// effects volumes and full screen. The frame rate, the volumes and full screen are handed to the
// window and the audio when this component is created and whenever they are set; the sound
// switch is applied by the sound manager, which hears of it on the hub.
class Settings : public Engine::Component {
public:
    static constexpr const char* SoundSettingsKey = "SoundSetting";
    static constexpr const char* FrameRateSettingsKey = "FrameRateSetting";
    static constexpr const char* MusicVolumeKey = "MusicVolume";
    static constexpr const char* EffectsVolumeKey = "EffectsVolume";
    static constexpr const char* FullscreenKey = "Fullscreen";
    static constexpr float DefaultVolume = 1.0f;

    // Any text other than a case-insensitive "false" reads as sound on.
    bool GetSoundSetting();
    void SetSoundSettings(bool state);
    // Only a stored 60 is 60; anything else (absent, 30, 45, 0) is 30.
    FrameRate GetFrameRateSetting();
    void SetFrameRateSettings(FrameRate state);

    // 0..1; absent or not a number: 1; out of range: clamped.
    float GetMusicVolume();
    void SetMusicVolume(float volume);
    float GetEffectsVolume();
    void SetEffectsVolume(float volume);
    // Stored as 1 or 0 (absent: off).
    bool GetFullscreenSetting();
    void SetFullscreenSettings(bool state);

    void Awake() override;

private:
    float GetVolume(const char* key);
    void SetVolume(const char* key, float volume);

    bool soundSettings = true;
    FrameRate frameRateSettings = FrameRate::Rate30;
};

// Erases every key of the preference store.
class DeleterAll : public Engine::Component {
public:
    void DeleteAll();
};

}  // namespace Development::Settings
