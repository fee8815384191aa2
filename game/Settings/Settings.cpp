/*
 * Reads and writes the user settings in the preference store and passes them on to the display and
 * audio systems. Awake applies the stored choices; later each setter saves first and then applies,
 * except for sound, which is just stored here. Values are checked again on every read, because the
 * store may hold anything. Without a display or audio system the choice is still saved.
 */
#include "Settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <cmath>

#include "Settings/Prefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/DisplaySettings.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Settings {

namespace {
// Lower case, without the white space around it (as the platform's boolean parse allows).
float ClampedVolume(float v) { return std::isfinite(v) ? std::fmin(1.0f, std::fmax(0.0f, v)) : Settings::DefaultVolume; }

void ApplyFrameRate(Engine::Runtime& runtime, FrameRate rate) {
    if (auto* display = runtime.GetSystem<Engine::DisplaySettings>()) display->SetTargetFrameRate(static_cast<int>(rate));
}

void ApplyVolume(Engine::Runtime& runtime, const char* key, float volume) {
    auto* audio = runtime.GetSystem<Engine::AudioSystem>();
    if (!audio) return;
    // Compares the text, not the pointers. Any key other than the music one lands in the effects
    // group, so a third volume needs its own case here.
    const bool music = std::string_view(key) == Settings::MusicVolumeKey;
    audio->SetGroupVolume(music ? Engine::AudioGroup::Music : Engine::AudioGroup::Effects, volume);
}

std::string Normalised(std::string s) {
    // Takes unsigned char because isspace is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    // The reverse search stops at the last non-blank character, and base() points just past it.
    // Text made up of blanks is already empty by now, so this erases nothing.
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

void Settings::Awake() {
    // Called for its side effect: it fills soundSettings from the store.
    GetSoundSetting();
    Engine::Runtime& runtime = GetRuntime();
    ApplyFrameRate(runtime, GetFrameRateSetting());
    ApplyVolume(runtime, MusicVolumeKey, GetMusicVolume());
    ApplyVolume(runtime, EffectsVolumeKey, GetEffectsVolume());
    // A window that was never asked keeps its own choice; once stored, the choice holds.
    if (Prefs(runtime).HasKey(FullscreenKey))
        if (auto* display = runtime.GetSystem<Engine::DisplaySettings>()) display->SetFullscreen(GetFullscreenSetting());
}

bool Settings::GetSoundSetting() {
    const std::string text = Normalised(Prefs(GetRuntime()).GetString(SoundSettingsKey, "true"));
    // " FALSE " is normalised to "false" and turns sound off, while "0" or "no" leaves it on.
    soundSettings = text != "false";
    return soundSettings;
}

// Changes the store alone; the soundSettings field follows at the next GetSoundSetting. The
// capital letter does no harm, as reading lowers the case.
void Settings::SetSoundSettings(bool state) {
    auto& store = Prefs(GetRuntime());
    store.SetString(SoundSettingsKey, state ? "True" : "False");
    store.Save();
}

FrameRate Settings::GetFrameRateSetting() {
    // Only the two rates the screen offers exist; a stored 45 or 0 must not leave it showing both
    // buttons or neither. It reads as the default, with one warning.
    const int stored = ReadStoredInt(Prefs(GetRuntime()), FrameRateSettingsKey, static_cast<int>(FrameRate::Rate30),
                                     [](int v) { return v == 30 || v == 60; }, "30 or 60");
    // The cast is sound because the test above lets through just 30 and 60, and the default is 30.
    frameRateSettings = static_cast<FrameRate>(stored);
    return frameRateSettings;
}

void Settings::SetFrameRateSettings(FrameRate state) {
    auto& store = Prefs(GetRuntime());
    store.SetInt(FrameRateSettingsKey, static_cast<int>(state));
    store.Save();
    // Any rate but 60 is applied as 30, matching what GetFrameRateSetting would return for it
    // after a restart.
    ApplyFrameRate(GetRuntime(), state == FrameRate::Rate60 ? FrameRate::Rate60 : FrameRate::Rate30);
}

float Settings::GetVolume(const char* key) { return ClampedVolume(Prefs(GetRuntime()).GetFloat(key, DefaultVolume)); }

void Settings::SetVolume(const char* key, float volume) {
    // Clamped before saving, so store and audio get the same number: 1.4 becomes 1, -0.2 becomes
    // 0, and NaN or infinity becomes DefaultVolume.
    const float v = ClampedVolume(volume);
    auto& store = Prefs(GetRuntime());
    store.SetFloat(key, v);
    store.Save();
    ApplyVolume(GetRuntime(), key, v);
}

float Settings::GetMusicVolume() { return GetVolume(MusicVolumeKey); }
void Settings::SetMusicVolume(float volume) { SetVolume(MusicVolumeKey, volume); }
float Settings::GetEffectsVolume() { return GetVolume(EffectsVolumeKey); }
void Settings::SetEffectsVolume(float volume) { SetVolume(EffectsVolumeKey, volume); }

bool Settings::GetFullscreenSetting() { return Prefs(GetRuntime()).GetInt(FullscreenKey, 0) != 0; }

// Storing either value creates the key, and from then on Awake applies the choice instead of
// leaving the window as it is.
void Settings::SetFullscreenSettings(bool state) {
    auto& store = Prefs(GetRuntime());
    store.SetInt(FullscreenKey, state ? 1 : 0);
    store.Save();
    if (auto* display = GetRuntime().GetSystem<Engine::DisplaySettings>()) display->SetFullscreen(state);
}

// The store is shared, so the player's coins, exp and nickname go along with the settings. Fields
// already loaded by live components keep their values.
void DeleterAll::DeleteAll() {
    auto& store = Prefs(GetRuntime());
    store.DeleteAll();
    store.Save();
}

THICKET_COMPONENT(Settings)
THICKET_COMPONENT(DeleterAll)

}  // namespace Development::Settings
