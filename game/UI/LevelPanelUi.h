#pragma once
#include <optional>
#include <string>

#include "engine/core/SceneObject.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine
namespace Development::Settings {
class PlayerProfile;
}

namespace Development::UI {

// The player's profile level: "LEVEL n", a bar across the level's band of exp and the progress
// within it ("40/300"). It follows the stored total, unless a screen shows a figure of its own
// for a while (the reward count-up), which never touches the stored total.
class LevelPanelUi : public Engine::Component {
public:
    Engine::Ref<Engine::Text> LevelText;
    Engine::Ref<Engine::Slider> LevelSlider;
    Engine::Ref<Engine::Text> LevelProgress;

    // Shows `exp` instead of the stored total until ClearDisplayedExp.
    void SetDisplayedExp(int exp);
    void ClearDisplayedExp();
    // Shows the stored total (or the displayed figure).
    void Refresh();

    // "LEVEL 3"; "LEVEL ∞" for the level that no longer counts.
    static void FormatLevel(int level, std::string& out);
    // "40/300" for exp 340 between the goals 300 and 600; empty at the last goal of `lastGoal`.
    static void FormatProgress(int exp, int pastGoal, int currentGoal, std::optional<int> lastGoal, std::string& out);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnExpChanged(int exp);
    Settings::PlayerProfile* Profile();
    void Show(int exp);

    Engine::Ref<Settings::PlayerProfile> playerProfile;
    std::optional<int> displayedExp;
    std::string scratch;
};

}  // namespace Development::UI
