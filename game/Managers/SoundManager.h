#pragma once
#include <memory>
#include <string>

#include "UI/ButtonType.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class AudioClip;
class AudioSource;
class Button;
}  // namespace Engine
namespace Development::Room {
class Room;
}
namespace Development::Settings {
class Settings;
}

namespace Development::Managers {

class SceneLoader;

// The sounds that belong to no character or weapon: button clicks, the tick of the reward
// counters and the menu music, and the player's sound switch. One for the whole run: it lives on
// an object that survives scene loads, and the copy that comes with every later menu scene
// removes itself before it listens to anything (no doubled clicks or music).
class SoundManager : public Engine::Component {
public:
    std::shared_ptr<Engine::AudioClip> Simple;
    std::shared_ptr<Engine::AudioClip> Switch;
    std::shared_ptr<Engine::AudioClip> ProgressBar;
    std::shared_ptr<Engine::AudioClip> MainMenuMusic;
    Engine::Ref<Engine::AudioSource> SoundsAudioSource;
    Engine::Ref<Engine::AudioSource> MusicAudioSource;

    static SoundManager* Instance() { return instance.Get(); }

    // A one-shot on the sounds source, on top of whatever it plays.
    void PlayButtonSound(UI::ButtonType buttonType);
    // The tick loops on the sounds source until StopProgressBarSound, which lets the tick that
    // plays finish.
    void PlayProgressBarSound();
    void StopProgressBarSound();
    // From the beginning, also when it plays already.
    void PlayMainMenuMusic();
    void StopMainMenuMusic();
    // Off mutes both sources and every other sound of the game (the audio's master mute);
    // nothing stops, the music keeps its place.
    void SetSoundState(bool state);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnButtonClicked(Engine::Button* button, UI::ButtonType buttonType);
    void OnSceneLoaded(const std::string& scene);
    void OnMatchStarted(Room::Room* room);
    void OnSoundSettingsChanged(bool state);

    Engine::Ref<SceneLoader> sceneLoader;
    Engine::Ref<Settings::Settings> settings;
    bool subscribed = false;
    static inline Engine::Ref<SoundManager> instance;
};

}  // namespace Development::Managers
