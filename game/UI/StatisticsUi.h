#pragma once
#include <string>

#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}
namespace Development::Character {
class Character;
}
namespace Development::Managers {
class SceneLoader;
}
namespace Development::Room {
class RoomManager;
}

namespace Development::UI {

class AdLoadingPanel;
class RewardUi;
class RoomCanvas;
class StatisticsValue;

// The figures of the match on the statistics panel (place in Battle Royale, time alive, kills,
// in-match level), the restart, and the doubled reward for a video ("get_x2_reward"), which is
// granted at most once per panel.
class StatisticsUi : public Engine::Component {
public:
    static constexpr const char* X2Placement = "get_x2_reward";

    Engine::Ref<Engine::Button> RestartButton;
    Engine::Ref<Engine::SceneObject> Statistics;  // parent of the rows
    Engine::Ref<StatisticsValue> StatisticsValuePrefab;
    Engine::Ref<UI::AdLoadingPanel> AdLoadingPanel;  // waits for the doubling's video
    Engine::Ref<Engine::Button> GetX2Button;

    void UpdateStatistic(Character::Character& character);
    void AddStatistics(Character::Character& character);
    void ClearStatistics();
    // The doubling offer (GetX2Button): the video at once when one is ready, else the waiting
    // panel; presses while a video plays or the panel waits do nothing.
    void ShowRewardedAd();
    // The video was watched: doubles the reward, once per panel.
    void Reward();
    bool IsX2Granted() const { return x2Granted; }

    // Whole seconds (rounded half to even) as minutes and two-digit seconds: 95 -> "1:35".
    static std::string FormatTime(float seconds);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Restart();
    void AddRow(const char* label, const std::string& value);

    Engine::Ref<Character::Character> player;
    Engine::Ref<Managers::SceneLoader> sceneLoader;
    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<RoomCanvas> roomCanvas;
    bool x2Granted = false;
    bool restarting = false;
};

}  // namespace Development::UI
