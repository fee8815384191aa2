/*
 * Turns game events into sound through two audio sources, one for effects and one for music. Awake
 * claims the static instance, looks up the scene loader and the settings, and subscribes to four
 * events; Start then applies the stored sound setting. From there the private handlers pass each
 * event to the public play, stop and mute methods. `subscribed` is set at the end of Awake, and
 * Start and OnDestroy do nothing without it, so a rejected copy neither touches the mute state nor
 * removes listeners.
 */
#include "Managers/SoundManager.h"

#include "Events/EventManager.h"
#include "Managers/ISceneRepository.h"
#include "Managers/MockSceneRepository.h"
#include "Managers/SceneLoader.h"
#include "Settings/Settings.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace Development::Managers {

using Events::EventManager;

void SoundManager::VisitFields(Engine::FieldVisitor& v) {
    v("Simple", Simple);
    v("Switch", Switch);
    v("ProgressBar", ProgressBar);
    v("MainMenuMusic", MainMenuMusic);
    v("SoundsAudioSource", SoundsAudioSource);
    v("MusicAudioSource", MusicAudioSource);
}

void SoundManager::Awake() {
    if (instance && instance.Get() != this) {
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    GetRuntime().DontDestroyOnLoad(Host());
    SceneLoader* loader = SceneLoader::Instance();
    // The loader sets its instance in its own Awake, which may not have run yet, so a search by
    // type is the fallback.
    sceneLoader = Engine::Ref<SceneLoader>(loader ? loader : GetRuntime().FindObjectOfType<SceneLoader>());
    settings = Engine::Ref<Settings::Settings>(GetRuntime().FindObjectOfType<Settings::Settings>());
    EventManager::OnButtonClicked.AddListener({this, &SoundManager::OnButtonClicked});
    EventManager::OnSceneLoaded.AddListener({this, &SoundManager::OnSceneLoaded});
    EventManager::OnMatchStarted.AddListener({this, &SoundManager::OnMatchStarted});
    EventManager::OnSoundSettingsChanged.AddListener({this, &SoundManager::OnSoundSettingsChanged});
    subscribed = true;
}

void SoundManager::Start() {
    if (!subscribed) return;
    if (Settings::Settings* s = settings.Get()) SetSoundState(s->GetSoundSetting());
}

void SoundManager::OnDestroy() {
    if (!subscribed) return;
    EventManager::OnButtonClicked.RemoveListener({this, &SoundManager::OnButtonClicked});
    EventManager::OnSceneLoaded.RemoveListener({this, &SoundManager::OnSceneLoaded});
    EventManager::OnMatchStarted.RemoveListener({this, &SoundManager::OnMatchStarted});
    EventManager::OnSoundSettingsChanged.RemoveListener({this, &SoundManager::OnSoundSettingsChanged});
}

void SoundManager::PlayButtonSound(UI::ButtonType buttonType) {
    Engine::AudioSource* source = SoundsAudioSource.Get();
    if (!source) return;
    // A type without a case here plays nothing.
    switch (buttonType) {
        case UI::ButtonType::Switch: source->PlayOneShot(Switch); break;
        case UI::ButtonType::Simple: source->PlayOneShot(Simple); break;
    }
}

void SoundManager::PlayProgressBarSound() {
    Engine::AudioSource* source = SoundsAudioSource.Get();
    if (!source) return;
    source->Clip = ProgressBar;
    // The flag stays on the source after this call, so the tick repeats until StopProgressBarSound
    // clears it.
    source->Loop = true;
    source->Play();
}

void SoundManager::StopProgressBarSound() {
    if (Engine::AudioSource* source = SoundsAudioSource.Get()) source->Loop = false;
}

void SoundManager::PlayMainMenuMusic() {
    Engine::AudioSource* source = MusicAudioSource.Get();
    if (!source) return;
    source->Clip = MainMenuMusic;
    source->Play();
}

void SoundManager::StopMainMenuMusic() {
    if (Engine::AudioSource* source = MusicAudioSource.Get()) source->Stop();
}

void SoundManager::SetSoundState(bool state) {
    // `state` means sound on and Mute is its reverse, so true gives Mute = false. Each target is
    // checked by itself: a missing source does not keep the other one or the master mute from
    // being set.
    if (Engine::AudioSource* s = SoundsAudioSource.Get()) s->Mute = !state;
    if (Engine::AudioSource* s = MusicAudioSource.Get()) s->Mute = !state;
    if (auto* audio = GetRuntime().GetSystem<Engine::AudioSystem>()) audio->SetMasterMute(!state);
}

void SoundManager::OnButtonClicked(Engine::Button*, UI::ButtonType buttonType) { PlayButtonSound(buttonType); }

void SoundManager::OnSceneLoaded(const std::string& scene) {
    const SceneLoader* loader = sceneLoader.Get();
    // GetSceneRepository dereferences a pointer that the loader creates in its Awake, so the
    // loader must have woken before this runs. With no loader the mock repository's constant names
    // the menu, and the music still starts.
    const std::string menu = loader ? loader->GetSceneRepository().GetMenuScene() : std::string(MockSceneRepository::MenuScene);
    // Other scenes leave the music as it is; it ends with OnMatchStarted, not with the scene
    // change.
    if (scene == menu) PlayMainMenuMusic();
}

void SoundManager::OnMatchStarted(Room::Room*) { StopMainMenuMusic(); }

void SoundManager::OnSoundSettingsChanged(bool state) { SetSoundState(state); }

THICKET_COMPONENT(SoundManager)

}  // namespace Development::Managers
