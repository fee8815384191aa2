#include "Settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Settings/Prefs.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Settings {

namespace {
// Lower case, without the white space around it (as the platform's boolean parse allows).
std::string Normalised(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

void Settings::Awake() {
    GetSoundSetting();
    GetFrameRateSetting();
}

bool Settings::GetSoundSetting() {
    const std::string text = Normalised(Prefs(GetRuntime()).GetString(SoundSettingsKey, "true"));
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
