#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}
namespace Development::Managers {
class GameManager;
class SceneLoader;
}  // namespace Development::Managers

namespace Development::UI {

// The two mode buttons of the menu: each selects its mode on the game manager and loads the
// match scene (both modes play in the same arena).
class GameModePanel : public Engine::Component {
public:
    Engine::Ref<Engine::Button> DeathmatchButton;
    Engine::Ref<Engine::Button> BattleRoyaleButton;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("DeathmatchButton", DeathmatchButton);
        v("BattleRoyaleButton", BattleRoyaleButton);
    }
    void Start() override;
    void OnDestroy() override;

private:
    void PlayDeathmatch();
    void PlayBattleRoyale();
    void Play(int mode);

    Engine::Ref<Managers::GameManager> gameManager;
    Engine::Ref<Managers::SceneLoader> sceneLoader;
};

}  // namespace Development::UI
