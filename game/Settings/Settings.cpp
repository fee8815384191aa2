#include "Settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Settings/Prefs.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Settings {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

void Settings::Awake() {
    GetSoundSetting();
    GetFrameRateSetting();
}

bool Settings::GetSoundSetting() {
    const std::string text = Lower(Prefs(GetRuntime()).GetString(SoundSettingsKey, "true"));
    soundSettings = text != "false";
    return soundSettings;
}

void Settings::SetSoundSettings(bool state) {
    auto& store = Prefs(GetRuntime());
    store.SetString(SoundSettingsKey, state ? "True" : "False");
    store.Save();
}

FrameRate Settings::GetFrameRateSetting() {
    frameRateSettings = static_cast<FrameRate>(Prefs(GetRuntime()).GetInt(FrameRateSettingsKey, 30));
    return frameRateSettings;
}

void Settings::SetFrameRateSettings(FrameRate state) {
    auto& store = Prefs(GetRuntime());
    store.SetInt(FrameRateSettingsKey, static_cast<int>(state));
    store.Save();
}

void DeleterAll::DeleteAll() {
    auto& store = Prefs(GetRuntime());
    store.DeleteAll();
    store.Save();
}

THICKET_COMPONENT(Settings)
THICKET_COMPONENT(DeleterAll)

}  // namespace Development::Settings
