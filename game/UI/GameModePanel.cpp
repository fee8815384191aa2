#include "UI/GameModePanel.h"

#include "Managers/GameManager.h"
#include "Managers/ISceneRepository.h"
#include "Managers/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"

namespace Development::UI {

// Looked up at the first frame rather than on creation: by then the copies that came with a
// reloaded menu scene have stood down in favour of the ones that survived.
void GameModePanel::Start() {
    gameManager = Engine::Ref<Managers::GameManager>(Managers::GameManager::Instance());
    Managers::SceneLoader* loader = Managers::SceneLoader::Instance();
    sceneLoader = Engine::Ref<Managers::SceneLoader>(loader ? loader : GetRuntime().FindObjectOfType<Managers::SceneLoader>());
    if (DeathmatchButton) DeathmatchButton->OnClick.AddListener(this, &GameModePanel::PlayDeathmatch);
    if (BattleRoyaleButton) BattleRoyaleButton->OnClick.AddListener(this, &GameModePanel::PlayBattleRoyale);
}

void GameModePanel::OnDestroy() {
    if (DeathmatchButton) DeathmatchButton->OnClick.RemoveListener(this, &GameModePanel::PlayDeathmatch);
    if (BattleRoyaleButton) BattleRoyaleButton->OnClick.RemoveListener(this, &GameModePanel::PlayBattleRoyale);
}

void GameModePanel::PlayDeathmatch() { Play(static_cast<int>(Room::RoomMode::Deathmatch)); }
void GameModePanel::PlayBattleRoyale() { Play(static_cast<int>(Room::RoomMode::BattleRoyale)); }

void GameModePanel::Play(int mode) {
    if (!gameManager || !sceneLoader) {
        Engine::Debug::LogWarning("Нет компонента GameManager или SceneLoader: матч не начат.");
        return;
    }
    gameManager->SelectRoomMode(static_cast<Room::RoomMode>(mode));
    sceneLoader->LoadScene(sceneLoader->GetSceneRepository().GetScene());
}

THICKET_COMPONENT(GameModePanel)

}  // namespace Development::UI
