#pragma once
#include "engine/core/SceneObject.h"

// Frames per second; the number itself is what is stored.
enum class FrameRate : int {
    Rate30 = 30,
    Rate60 = 60,
};

namespace Development::Settings {

// The two user settings: sound on or off, and the preferred frame rate.
class Settings : public Engine::Component {
public:
    static constexpr const char* SoundSettingsKey = "SoundSetting";
    static constexpr const char* FrameRateSettingsKey = "FrameRateSetting";

    // Any text other than a case-insensitive "false" reads as sound on.
    bool GetSoundSetting();
    void SetSoundSettings(bool state);
    FrameRate GetFrameRateSetting();
    void SetFrameRateSettings(FrameRate state);

    void Awake() override;

private:
    bool soundSettings = true;
    FrameRate frameRateSettings = FrameRate::Rate30;
};

// Erases every key of the preference store.
class DeleterAll : public Engine::Component {
public:
    void DeleteAll();
};

}  // namespace Development::Settings
